#pragma once

#include "SmackBioTerminal.h"
#include "ZkTerminal.h"

#include <array>
#include <functional>
#include <memory>

// The main window's terminal controls: eight of each family, slot k using control k. Controls
// are made on first use by the factories, so that the program, tests and tools choose the
// implementation. The connect-all step also makes throwaway controls with them (on the
// caller's thread) and tries them on threads of their own.
class TerminalSet
{
public:
    static constexpr int kSlots = 8;
    using ZkFactory = std::function<std::unique_ptr<ZkTerminal>(int slot)>;
    using SmackBioFactory = std::function<std::unique_ptr<SmackBioTerminal>(int slot)>;

    TerminalSet(ZkFactory zk, SmackBioFactory smackBio);

    enum class Kind { Zk, SmackBio };
    // What the set's own controls tell of themselves (not the throwaway ones of makeZk and
    // makeSmackBio, which other threads use): the handlers for control `slot` of `kind`. Set
    // before the controls are first used.
    using NoticeHandlers = std::function<TerminalNotices::Handlers(Kind kind, int slot)>;
    void setNoticeHandlers(NoticeHandlers handlers) { m_notices = std::move(handlers); }

    // A new control of the kind slot k uses, owned by the caller (for trying a terminal on
    // another thread); null when the set has no factory.
    std::unique_ptr<ZkTerminal> makeZk(int slot) const;
    std::unique_ptr<SmackBioTerminal> makeSmackBio(int slot) const;

    // Control k of the family, or null for a slot outside 1 to 8.
    ZkTerminal *zk(int slot);
    SmackBioTerminal *smackBio(int slot);
    // Ends every control, and with it its link; the next use makes a new one.
    void closeAll();
    // Ends the control of slot k of one kind (the SmackBio one or the ZKTeco one) likewise.
    void close(bool smackBio, int slot);

private:
    ZkFactory m_zkFactory;
    SmackBioFactory m_smackBioFactory;
    NoticeHandlers m_notices;
    std::array<std::unique_ptr<ZkTerminal>, kSlots> m_zk;
    std::array<std::unique_ptr<SmackBioTerminal>, kSlots> m_smackBio;
};
