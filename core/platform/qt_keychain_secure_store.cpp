/*
 * Each store operation builds one QtKeychain job for its key, runs it to the end inside a
 * coroutine, and then maps the job's error code to a failure or to none. The operation owns the
 * job throughout, since the error and the secret are read from it after it has finished. A missing
 * entry counts as no failure, which lets a read answer with no value and a deletion succeed.
 */
#include "core/platform/qt_keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <QString>

#include <memory>
#include <optional>

namespace zavro {

namespace {

// A job emits `finished` and then reads its own members, so it must not be deleted from inside
// that emission; the coroutine resumes there.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const std::string &service, const std::string &key)
{
    std::unique_ptr<JobT, DeleteLater> job(new JobT(QString::fromStdString(service)));
    // The unique_ptr owns the job. With auto-delete left on, the job would also delete itself
    // after finishing, while the caller still reads its error and text.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    return job;
}

// Starts the job and waits for its end. `finished` may come before the first suspension, so it is
// watched from before the start. The job outlives this call: its owner awaits it at once.
QCoro::Task<> runJob(QKeychain::Job *job)
{
    bool finished = false;
    // The slot writes to a local of this coroutine, so the connection must be cut before the
    // coroutine ends.
    const auto watch =
        QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    // Waiting for a signal that has already been emitted would never resume.
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(watch);
}

std::optional<Failure> failureOf(const QKeychain::Job &job, const char *action,
                                 const std::string &key)
{
    return QtKeychainSecureStore::failureOfError(job.error(), action, key,
                                                 job.errorString().toStdString());
}

} // namespace

QtKeychainSecureStore::QtKeychainSecureStore(std::string service) : m_service(std::move(service)) {}

std::optional<Failure> QtKeychainSecureStore::failureOfError(int keychainError, const char *action,
                                                             const std::string &key,
                                                             const std::string &errorText)
{
    const auto message =
        std::string("Cannot ") + action + " " + key + " in the secure store: " + errorText;
    // There is no default label: the listed codes without a failure of their own, and a number
    // outside the enum, both end at Unknown below.
    switch (static_cast<QKeychain::Error>(keychainError)) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: return std::nullopt;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return Failure::permissionDenied(message);
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return Failure::notAvailable("secure store", message);
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError: break;
    }
    return Failure::unknown(message);
}

QCoro::Task<Result<std::optional<std::string>>> QtKeychainSecureStore::read(std::string key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runJob(job.get());
    if (auto failure = failureOf(*job, "read", key))
        co_return *failure;
    // failureOf lets a missing entry through, so it is told apart here from a stored secret that
    // is empty.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::optional<std::string>{};
    co_return std::optional<std::string>{job->textData().toStdString()};
}

QCoro::Task<Result<void>> QtKeychainSecureStore::write(std::string key, std::string value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(QString::fromStdString(value));
    co_await runJob(job.get());
    if (auto failure = failureOf(*job, "write", key))
        co_return *failure;
    co_return Result<void>{};
}

QCoro::Task<Result<void>> QtKeychainSecureStore::remove(std::string key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    // Deleting an entry that does not exist gives no failure here and so reports success.
    if (auto failure = failureOf(*job, "delete", key))
        co_return *failure;
    co_return Result<void>{};
}

} // namespace zavro
