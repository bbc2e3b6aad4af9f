#include "platform/draw/TextFit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace heave {
namespace {

// A fit unused for this many pictures is dropped (a changed amount, a closed screen).
constexpr std::uint64_t KEEP_PICTURES = 120;
// Measures are whole pixels: half a pixel over is still inside.
constexpr float SLACK = 0.5f;
// Each step shrinks by this share at least, and by a pixel at least.
constexpr float STEP = 0.92f;

}  // namespace

void TextFitter::SetMeasure(TextMeasure* measure) {
    m_measure = measure;
    m_fits.clear();
}

bool TextFitter::FitsWidth(std::string_view line, float size, float width) {
    return m_measure->Measure(line, size, 0).x <= width + SLACK;
}

bool TextFitter::Layout(std::string_view text, float size, const PixelRect& box, bool wrap,
                        std::string& lines) {
    lines.assign(text);
    const Vector2 whole = m_measure->Measure(text, size, 0);
    if (whole.x <= box.width + SLACK && whole.y <= box.height + SLACK) return true;
    if (!wrap) return false;
    // Greedy, paragraph by paragraph: each word joins the line while the line still fits. A word wider
    // than the box stands alone on its line, and the width check below fails.
    lines.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        m_line.clear();
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (word.empty()) continue;
            if (m_line.empty()) {
                m_line.assign(word);
                continue;
            }
            const std::size_t kept = m_line.size();
            m_line += ' ';
            m_line += word;
            if (FitsWidth(m_line, size, box.width)) continue;
            m_line.resize(kept);
            lines += m_line;
            lines += '\n';
            m_line.assign(word);
        }
        lines += m_line;
        if (end >= text.size()) break;
        lines += '\n';
        start = end + 1;
    }
    const Vector2 broken = m_measure->Measure(lines, size, 0);
    return broken.x <= box.width + SLACK && broken.y <= box.height + SLACK;
}

void TextFitter::Fit(ScreenText& text) {
    if (!m_measure || text.text.empty() || !std::isfinite(text.size) || text.size < 1) return;
    const PixelRect& box = text.box;
    if (!(box.width > 0) || !(box.height > 0) || !std::isfinite(box.width) || !std::isfinite(box.height))
        return;
    m_key.clear();
    fmt::format_to(std::back_inserter(m_key), "{:.1f}|{:.1f}|{:.1f}|{}|", text.size, box.width, box.height,
                   text.wrap ? 1 : 0);
    m_key += text.text;
    auto it = m_fits.find(m_key);
    if (it == m_fits.end()) {
        Fitted fitted;
        float size = std::round(text.size);
        const float smallest = std::max(1.0f, std::round(text.size * MIN_SHARE));
        // Shrunk a step at a time until it fits; at the smallest size it is laid out as well as it goes.
        while (!Layout(text.text, size, box, text.wrap, fitted.text) && size > smallest)
            size = std::max(smallest, std::min(size - 1, std::floor(size * STEP)));
        fitted.size = size;
        it = m_fits.emplace(m_key, std::move(fitted)).first;
    }
    it->second.lastUsed = m_pictures;
    text.size = it->second.size;
    text.text = it->second.text;
    // The lines are set: the backend must not break them again (nor a word it measures a pixel wider).
    text.wrap = false;
}

void TextFitter::EndPicture() {
    ++m_pictures;
    std::erase_if(m_fits,
                  [this](const auto& entry) { return entry.second.lastUsed + KEEP_PICTURES < m_pictures; });
}

}  // namespace heave
