#pragma once

#include <QString>

#include <functional>

// What a terminal tells the program of its own accord, between the program's calls: that a new
// record waits to be read, and that something it sent was dropped. Both terminal interfaces
// carry it, so whatever reaches a terminal can raise them: our protocol's notification, or an
// adapter over a vendor's real-time event (a passage event of the vendor's own library, say)
// that calls recordWaiting() from its event handler.
//
// The handlers run on the thread that owns the control, possibly from inside one of its calls;
// they must only note what they were told (never call the control back). A terminal that cannot
// tell anything never calls them, and polling still finds its records.
class TerminalNotices
{
public:
    struct Handlers
    {
        std::function<void()> recordWaiting;
        std::function<void(const QString &)> warning; // in Turkish, for the operator
    };

    virtual ~TerminalNotices() = default;

    void setNoticeHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

protected:
    // For implementations: the terminal says a record waits.
    void recordWaiting() const
    {
        if (m_handlers.recordWaiting)
            m_handlers.recordWaiting();
    }
    void noticeWarning(const QString &text) const
    {
        if (m_handlers.warning)
            m_handlers.warning(text);
    }
    const Handlers &noticeHandlers() const { return m_handlers; }

private:
    Handlers m_handlers;
};
