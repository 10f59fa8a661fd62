#include "TerminalSet.h"

TerminalSet::TerminalSet(ZkFactory zk, SmackBioFactory smackBio)
    : m_zkFactory(std::move(zk))
    , m_smackBioFactory(std::move(smackBio))
{
}

std::unique_ptr<ZkTerminal> TerminalSet::makeZk(int slot) const
{
    return m_zkFactory ? m_zkFactory(slot) : nullptr;
}

std::unique_ptr<SmackBioTerminal> TerminalSet::makeSmackBio(int slot) const
{
    return m_smackBioFactory ? m_smackBioFactory(slot) : nullptr;
}

ZkTerminal *TerminalSet::zk(int slot)
{
    if (slot < 1 || slot > kSlots || !m_zkFactory)
        return nullptr;
    auto &control = m_zk[size_t(slot - 1)];
    if (!control) {
        control = m_zkFactory(slot);
        if (control && m_notices)
            control->setNoticeHandlers(m_notices(Kind::Zk, slot));
    }
    return control.get();
}

SmackBioTerminal *TerminalSet::smackBio(int slot)
{
    if (slot < 1 || slot > kSlots || !m_smackBioFactory)
        return nullptr;
    auto &control = m_smackBio[size_t(slot - 1)];
    if (!control) {
        control = m_smackBioFactory(slot);
        if (control && m_notices)
            control->setNoticeHandlers(m_notices(Kind::SmackBio, slot));
    }
    return control.get();
}

void TerminalSet::close(bool smackBio, int slot)
{
    if (slot < 1 || slot > kSlots)
        return;
    (smackBio ? m_smackBio[size_t(slot - 1)].reset() : m_zk[size_t(slot - 1)].reset());
}

void TerminalSet::closeAll()
{
    for (auto &control : m_zk)
        control.reset();
    for (auto &control : m_smackBio)
        control.reset();
}
