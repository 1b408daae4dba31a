/*
 * Checks the account form's fields locally and turns field issues and failures into display text.
 * Each field check returns the first issue it meets, or nothing when the field passes, and
 * accountFieldMessage puts that issue into words. For a failed submission, validationMessagesOf
 * collects the server's field messages, and accountFailureText picks the text from the failure's
 * kind, those messages and the mode. The functions keep no form state, so a caller may run them
 * again on each read.
 */
#include "app/features/account/account_form.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QRegularExpression>

namespace zavro {

namespace {

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return pattern;
}

// Goes through UTF-16 units and counts just a-z, A-Z and 0-9. "äöü12345" is long enough for a
// password but has no letter by this test.
bool hasAsciiLetterAndDigit(const QString &text)
{
    bool letter = false;
    bool digit = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        letter = letter || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        digit = digit || (u >= u'0' && u <= u'9');
    }
    return letter && digit;
}

} // namespace

std::optional<AccountFieldIssue> displayNameIssue(const QString &displayName)
{
    if (displayName.trimmed().size() < 2)
        return AccountFieldIssue::displayNameTooShort;
    return std::nullopt;
}

std::optional<AccountFieldIssue> emailIssue(const QString &email)
{
    const QString trimmed = email.trimmed();
    // Tested after trimming, so a field of blanks counts as missing, not as malformed.
    if (trimmed.isEmpty())
        return AccountFieldIssue::emailRequired;
    if (!emailPattern().match(trimmed).hasMatch())
        return AccountFieldIssue::emailInvalid;
    return std::nullopt;
}

std::optional<AccountFieldIssue> passwordIssue(const QString &password, AccountMode mode)
{
    if (password.isEmpty())
        return AccountFieldIssue::passwordRequired;
    // Sign-in stops here: the length and strength rules apply to new passwords, and an existing
    // one that breaks them must still reach the server.
    if (mode == AccountMode::signIn)
        return std::nullopt;
    // The size is in UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (password.size() < 8)
        return AccountFieldIssue::passwordTooShort;
    if (!hasAsciiLetterAndDigit(password))
        return AccountFieldIssue::passwordWeak;
    return std::nullopt;
}

QString accountFieldMessage(AccountFieldIssue issue)
{
    switch (issue) {
    case AccountFieldIssue::displayNameTooShort:
        return QCoreApplication::translate("AccountSheet", "Name must be at least 2 characters");
    case AccountFieldIssue::emailRequired:
        return QCoreApplication::translate("AccountSheet", "Email required");
    case AccountFieldIssue::emailInvalid:
        return QCoreApplication::translate("AccountSheet", "Email is invalid");
    case AccountFieldIssue::passwordRequired:
        return QCoreApplication::translate("AccountSheet", "Password");
    case AccountFieldIssue::passwordTooShort:
        return QCoreApplication::translate("AccountSheet",
                                           "Password must be at least 8 characters");
    case AccountFieldIssue::passwordWeak:
        return QCoreApplication::translate("AccountSheet",
                                           "Password needs at least 1 letter and 1 digit");
    }
    // Reached just for a value outside the enumeration, since each enumerator returns above.
    return {};
}

QString accountFailureText(FailureKind kind, const std::vector<std::string> &validationMessages,
                           AccountMode mode)
{
    switch (kind) {
    case FailureKind::Validation: {
        QStringList lines;
        for (const auto &message : validationMessages)
            lines.append(QString::fromStdString(message));
        // Server messages are shown as they came, without translation; an empty list falls through
        // to the general text.
        if (!lines.isEmpty())
            return lines.join(QLatin1Char('\n'));
        return QCoreApplication::translate("AccountSheet", "Sign-up failed.");
    }
    case FailureKind::RateLimited:
        return QCoreApplication::translate("AccountSheet",
                                           "Too many attempts. Please try again in a few minutes.");
    case FailureKind::EmailTaken:
        return QCoreApplication::translate(
            "AccountSheet", "This email is already registered. Switch to \"Sign in\".");
    case FailureKind::KeycloakUnreachable:
    case FailureKind::Network:
        return QCoreApplication::translate("AccountSheet",
                                           "Account service unavailable. Please try again.");
    case FailureKind::InvalidCredentials:
        return QCoreApplication::translate("AccountSheet", "Email or password is wrong");
    // Kinds without a text of their own end up below, the one place where the mode decides the
    // wording.
    default: break;
    }
    return mode == AccountMode::signUp
               ? QCoreApplication::translate("AccountSheet", "Sign-up failed.")
               : QCoreApplication::translate("AccountSheet", "Sign-in failed.");
}

std::vector<std::string> validationMessagesOf(const Failure &failure)
{
    std::vector<std::string> out;
    const auto *details = failure.detailsAs<ValidationDetails>();
    if (!details)
        return out;
    // The identity client keeps the server's order of the fields in the support data; the
    // details' map holds them by name.
    if (const auto *support = failure.supportData(); support && support->is_object()) {
        const auto ordered = support->find("fieldErrors");
        // An object found here settles the result, even if it yields no strings: the details' map
        // is not added, which would repeat messages. Entries that are not arrays of strings are
        // skipped.
        if (ordered != support->end() && ordered->is_object()) {
            for (const auto &[field, messages] : ordered->items()) {
                if (!messages.is_array())
                    continue;
                for (const auto &message : messages)
                    if (message.is_string())
                        out.push_back(message.get<std::string>());
            }
            return out;
        }
    }
    for (const auto &[field, messages] : details->fieldErrors)
        out.insert(out.end(), messages.begin(), messages.end());
    return out;
}

} // namespace zavro
