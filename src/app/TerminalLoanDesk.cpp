#include "TerminalLoanDesk.h"

#include "PassageLease.h"
#include "TerminalLoanHeartbeat.h"
#include "TerminalLoans.h"
#include "TerminalRegistry.h"

#include <QElapsedTimer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
constexpr int kPollMs = 100;

// Between two looks at the request the progress is pulsed often enough for its window to paint.
void pause(const Progress &progress, int ms)
{
    QElapsedTimer paused;
    paused.start();
    while (paused.elapsed() < ms) {
        progress.pulse();
        QThread::msleep(10);
    }
}
} // namespace

TerminalLoanDesk::TerminalLoanDesk(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_request(m_hooks.db)
{
}

TerminalLoanDesk::~TerminalLoanDesk()
{
    giveBackAll();
}

void TerminalLoanDesk::startHeartbeat()
{
    if (!m_heartbeat)
        m_heartbeat = std::make_unique<TerminalLoanHeartbeat>(m_hooks.db().connectionName(),
                                                              m_request.token());
}

bool TerminalLoanDesk::borrow(const QString &address, QString *reason, const Progress &progress)
{
    if (m_borrowed.contains(address))
        return true;
    QList<RegistryRow> rows;
    QString error;
    if (!TerminalRegistry::load(m_hooks.db(), &rows, &error)) {
        *reason = u"Terminal kayıtları okunamadı. Veritabanının mesajı: %1"_s.arg(error);
        return false;
    }
    // A terminal not in the registry is polled by nobody: a new one being tried, say.
    if (std::none_of(rows.cbegin(), rows.cend(), [&address](const RegistryRow &row) {
            return TerminalLoans::addressOf(row) == address;
        }))
        return true;
    if (!m_request.ask(address, TerminalLoans::kRelease, &error)) {
        *reason
            = u"Terminal %1 yoklayan süreçten istenemedi. Veritabanının mesajı: %2"_s.arg(address,
                                                                                          error);
        return false;
    }
    m_borrowed.insert(address);
    startHeartbeat();
    if (m_hooks.serveNow)
        m_hooks.serveNow();
    QString holder;
    const Wait wait = waitForHolder(address, kReleaseWaitMs,
                                    u"Terminal %1, yoklayan süreçten isteniyor"_s.arg(address),
                                    &holder, nullptr, progress);
    if (wait == Wait::Confirmed || wait == Wait::NoHolder)
        return true;
    m_request.withdraw(address);
    m_borrowed.remove(address);
    if (wait == Wait::Gone)
        *reason = u"Terminal %1 için yapılan istek silindi; ekran terminale bağlanmadı. Yeniden "
                  "deneyin."_s.arg(address);
    else
        *reason = u"Terminal %1, terminalleri yoklayan süreçten (%2) alınamadı: %3 saniye içinde "
                  "bırakıldığı bildirilmedi. Ekran terminale bağlanmadı; biraz sonra yeniden "
                  "deneyin."_s.arg(address, holder)
                      .arg(kReleaseWaitMs / 1000);
    return false;
}

TerminalLoanDesk::Wait TerminalLoanDesk::waitForHolder(const QString &address, int waitMs,
                                                       const QString &text, QString *holder,
                                                       QString *result, const Progress &progress)
{
    QElapsedTimer waited;
    waited.start();
    // The holder's counter as watched: standing still for the lease period, its process is gone
    // and the next holder reads the request before it touches a terminal.
    qint64 watchedCounter = -1;
    QString watchedToken;
    QElapsedTimer watchedSince;
    Wait outcome = Wait::TimedOut;
    for (;;) {
        const auto answer = m_request.answer(address);
        if (!answer) {
            outcome = Wait::Gone;
            break;
        }
        if (answer->confirmed) {
            if (result)
                *result = answer->result;
            outcome = Wait::Confirmed;
            break;
        }
        const auto lease = PassageLease::read(m_hooks.db());
        if (!result && (!lease || lease->released())) {
            outcome = Wait::NoHolder;
            break;
        }
        if (lease && !lease->released()) {
            *holder = lease->describe();
            if (lease->token != watchedToken || lease->counter != watchedCounter) {
                watchedToken = lease->token;
                watchedCounter = lease->counter;
                watchedSince.start();
            } else if (!result && watchedSince.elapsed() >= PassageLease::kLeaseMs) {
                outcome = Wait::NoHolder;
                break;
            }
        }
        if (waited.elapsed() >= waitMs)
            break;
        progress.tell(u"%1: %2 (%3 sn)…"_s.arg(text, holder->isEmpty() ? u"-"_s : *holder)
                          .arg(waited.elapsed() / 1000));
        pause(progress, kPollMs);
    }
    return outcome;
}

void TerminalLoanDesk::giveBackAll()
{
    if (m_borrowed.isEmpty())
        return;
    m_heartbeat.reset();
    m_request.withdrawAll();
    m_borrowed.clear();
    if (m_hooks.serveSoon)
        m_hooks.serveSoon();
}

std::optional<QString> TerminalLoanDesk::download(QString *error, const Progress &progress)
{
    QString text;
    if (!m_request.ask(QString(), TerminalLoans::kDownload, &text)) {
        *error = u"Veri alma isteği yazılamadı. Veritabanının mesajı: %1"_s.arg(text);
        return std::nullopt;
    }
    startHeartbeat();
    QString holder, result;
    const Wait wait = waitForHolder(QString(), kDownloadWaitMs,
                                    u"Veriler terminalleri yoklayan süreçte alınıyor"_s, &holder,
                                    &result, progress);
    m_request.withdraw(QString());
    if (m_borrowed.isEmpty())
        m_heartbeat.reset();
    if (wait == Wait::Confirmed)
        return result;
    *error = u"Terminalleri yoklayan süreç (%1) veri alma isteğini %2 saniye içinde "
             "yanıtlamadı; istek geri alındı."_s.arg(holder.isEmpty() ? u"-"_s : holder)
                 .arg(kDownloadWaitMs / 1000);
    return std::nullopt;
}
