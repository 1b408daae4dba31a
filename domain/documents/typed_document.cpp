/*
 * Gives typed document wrappers their shared copy-and-replace setters and tolerant reads. Setters
 * change a copy of the wrapped document, so earlier views stay valid, and reads go through a
 * DocumentFieldReader over it.
 */
#include "domain/documents/typed_document.h"

#include "domain/crdt/document_field_reader.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace zavro {

CrdtDocument TypedDocument::withField(std::string_view name, JsonValue value, const Hlc &hlc) const
{
    CrdtDocument copy = m_document;
    copy.fields.set(std::string{name}, LwwRegister{std::move(value), hlc});
    return copy;
}

CrdtDocument TypedDocument::withFlag(std::string_view name, bool value, const Hlc &hlc) const
{
    CrdtDocument copy = m_document;
    copy.flags.set(std::string{name}, LwwFlag{value, hlc});
    return copy;
}

Result<std::optional<std::string>> TypedDocument::textField(std::string_view name) const
{
    return DocumentFieldReader(m_document).strictText(name);
}

std::optional<std::int64_t> TypedDocument::looseIntField(std::string_view name) const
{
    const auto *value = DocumentFieldReader(m_document).value(name);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return jsonTruncatedInt(*value);
    if (value->is_string()) {
        const auto &text = value->get_ref<const std::string &>();
        std::int64_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The text must be consumed to its end: "12" gives 12, while "12 ", " 12", "+12" and "1.5"
        // give none. A number too large for 64 bits sets the error and also gives none.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size())
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

} // namespace zavro
