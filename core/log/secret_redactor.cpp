#include "core/log/secret_redactor.h"

#include <nlohmann/json.hpp>

// Provisional pass-through while the pattern set is being written.
namespace zavro {
std::string SecretRedactor::text(std::string_view text) { return std::string(text); }
nlohmann::ordered_json SecretRedactor::redact(const nlohmann::ordered_json &value, int) { return value; }
nlohmann::ordered_json SecretRedactor::headers(const nlohmann::ordered_json &headers) { return headers; }
bool SecretRedactor::isSensitiveName(std::string_view) { return false; }
std::string redactSensitiveUrl(std::string_view text) { return std::string(text); }
} // namespace zavro
