#include "economy/TypeText.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

/// Bytes of the UTF-8 character that starts with `lead`, so that a letter is never typed in halves.
std::size_t CharacterLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte goes on its own
}

/// Where the tag that starts at `at` ends: just after the second '>' following it (an opening tag, its
/// content and its closing tag appear as one), or the end of the text.
std::size_t TagEnd(const std::string& text, std::size_t at) {
    std::size_t close = text.find('>', at);
    if (close != std::string::npos) close = text.find('>', close + 1);
    return close == std::string::npos ? text.size() : close + 1;
}

/// The line feeds typing reports: those outside tags.
int LineBreaksIn(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            i = TagEnd(text, i);
            continue;
        }
        count += text[i] == '\n';
        i += CharacterLength(static_cast<unsigned char>(text[i]));
    }
    return count;
}

void Append(const Ref<Text>& target, const std::string& piece) {
    if (Text* text = target.Get()) text->SetText(text->GetText() + piece);
}

}  // namespace

TypeText* TypeText::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->FindObjectOfType<TypeText>(true) : nullptr;
}

void TypeText::Awake() {
    if (TypeText* first = GetScene().FindObjectOfType<TypeText>(true); first && first != this) {
        Log::Warning("TypeText on '{}': there is one already; this one removes itself",
                     GetGameObject().Name());
        m_removed = true;
        GetScene().Destroy(this);
        return;
    }
}

void TypeText::OnDisable() {
    m_sequence = {};
}

void TypeText::SetText(Text* text, std::string sentence, float delay, LineBreak onLineBreak,
                       std::function<void()> onEnd) {
    if (m_removed) return;
    StopCoroutine(m_sequence);
    m_sequence = {};
    ++m_generation;
    // Kept at once rather than after the delay, so that OnStop during the delay finishes this sentence.
    _text = text;
    _sentence = std::move(sentence);
    _onLineBreak = std::move(onLineBreak);
    _onEnd = std::move(onEnd);
    _lineBreaks = 0;
    m_sequence = StartCoroutine(Type(delay));
}

// One walk over the sentence; the waits between its steps are the typewriter's rhythm.
Routine TypeText::Type(float delay) {
    const unsigned generation = m_generation;
    co_await WaitForSeconds(delay);
    if (Text* text = _text.Get()) text->SetText("");
    const std::string sentence = _sentence;
    for (std::size_t i = 0; i < sentence.size();) {
        if (sentence[i] == '<') {
            const std::size_t end = TagEnd(sentence, i);
            Append(_text, sentence.substr(i, end - i));
            i = end;
            co_await WaitForSeconds(TagWait);
            continue;
        }
        if (sentence[i] == '\n' && _onLineBreak) {
            co_await WaitForSeconds(LineBreakWait);
            const LineBreak onLineBreak = _onLineBreak;
            onLineBreak(_lineBreaks++);
            if (generation != m_generation) co_return;  // the callback stopped or replaced this sentence
        }
        const std::size_t length =
            std::min(CharacterLength(static_cast<unsigned char>(sentence[i])), sentence.size() - i);
        Append(_text, sentence.substr(i, length));
        i += length;
        co_await WaitForSeconds(CharacterWait);
    }
    m_sequence = {};
    ++m_generation;
    if (const std::function<void()> onEnd = _onEnd) onEnd();
}

void TypeText::OnStop() {
    if (!m_sequence) return;
    StopCoroutine(m_sequence);
    m_sequence = {};
    ++m_generation;
    Finish();
}

void TypeText::Finish() {
    // Copies: a callback may start the next sentence.
    const std::string sentence = _sentence;
    const LineBreak onLineBreak = _onLineBreak;
    const std::function<void()> onEnd = _onEnd;
    if (Text* text = _text.Get()) text->SetText(sentence);
    const int first = _lineBreaks;
    const int total = LineBreaksIn(sentence);
    _lineBreaks = total;
    if (onLineBreak)
        for (int n = first; n < total; ++n) onLineBreak(n);
    if (onEnd) onEnd();
}

}  // namespace heave
