#pragma once

#include "app/features/account/account_sheet_opener.h"
#include "core/result/failure.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What a field of the account and password-reset forms lacks, as the keys the views translate.
enum class AccountFieldIssue {
    displayNameTooShort,
    emailRequired,
    emailInvalid,
    passwordRequired,
    passwordTooShort,
    passwordWeak,
};

/// The trimmed name has fewer than 2 characters.
std::optional<AccountFieldIssue> displayNameIssue(const QString &displayName);
/// Empty once trimmed, or not like "a@b.c" (no blanks, one "@", a dot after it).
std::optional<AccountFieldIssue> emailIssue(const QString &email);
/// Empty in both modes; on sign-up also shorter than 8 characters, or without an ASCII letter
/// and a digit. Passwords are never trimmed.
std::optional<AccountFieldIssue> passwordIssue(const QString &password, AccountMode mode);
/// The message under the field, in the installed catalogue's language.
QString accountFieldMessage(AccountFieldIssue issue);

/// The text shown above the submit button for a failure of the sign-in or sign-up (the
/// identity server's or the exchange's). Field errors of the server, one message a line.
QString accountFailureText(FailureKind kind, const std::vector<std::string> &validationMessages,
                           AccountMode mode);
/// The messages of every field of a validation failure: fields in the server's order when the
/// failure carries it (the identity client's "fieldErrors" support data), else by field name.
std::vector<std::string> validationMessagesOf(const Failure &failure);

} // namespace zavro
