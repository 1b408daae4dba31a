#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the legal views tell apart, compared in QML as `LegalKinds.<Kind>`.
namespace legal_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(LegalKinds)

/// A legal document in the list, in the list's order.
enum class LegalDocumentKind {
    ImprintDocument,
    PrivacyDocument,
    TermsDocument,
    DpaDocument,
    SubprocessorsDocument,
    WithdrawalDocument,
    CookiesDocument,
};
Q_ENUM_NS(LegalDocumentKind)

/// How loud a log record shows: an error or a critical one, a warning, or any other.
enum class LogSeverity { QuietRecord, WarningRecord, ErrorRecord };
Q_ENUM_NS(LogSeverity)
} // namespace legal_kinds

using legal_kinds::LegalDocumentKind;
using legal_kinds::LogSeverity;

} // namespace zavro
