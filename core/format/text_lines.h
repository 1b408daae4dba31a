#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace zavro {

/// The lines of a text such as an HLS playlist, for a range-for: each without its "\n" (a "\r"
/// before it stays, for the reader to trim), and one more line than the text has line breaks, so
/// a text that ends in a break ends in an empty line and an empty text is one empty line. The
/// lines view `text`, which must outlive the loop.
class TextLines
{
public:
    explicit TextLines(std::string_view text) : m_text(text) {}

    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view *;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(std::string_view text, std::size_t start) : m_text(text), m_start(start)
        {
            findEnd();
        }
        std::string_view operator*() const { return m_text.substr(m_start, m_end - m_start); }
        Iterator &operator++()
        {
            m_start = m_end == m_text.size() ? npos : m_end + 1;
            findEnd();
            return *this;
        }
        Iterator operator++(int)
        {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator &other) const { return m_start == other.m_start; }

    private:
        static constexpr std::size_t npos = std::string_view::npos;
        void findEnd()
        {
            if (m_start == npos)
                return;
            const auto end = m_text.find('\n', m_start);
            m_end = end == npos ? m_text.size() : end;
        }
        std::string_view m_text;
        std::size_t m_start = npos;
        std::size_t m_end = npos;
    };

    Iterator begin() const { return Iterator(m_text, 0); }
    Iterator end() const { return Iterator(); }

private:
    std::string_view m_text;
};

} // namespace zavro
