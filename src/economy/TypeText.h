#pragma once
// A typewriter: writes a sentence into a text one character at a time. Rich-text tags appear whole, and
// line feeds can pause and report themselves (a dialogue can turn a page there). One per scene.

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Text;

class TypeText : public Component {
public:
    static constexpr float CharacterWait = 0.025f;
    static constexpr float LineBreakWait = 0.6f;
    static constexpr float TagWait = 0.4f;

    using LineBreak = std::function<void(int lineBreaks)>;

    /// The first TypeText that woke and is still alive, or null. A second one removes itself.
    /// The first one created in the active scene that is still alive, or null.
    static TypeText* Instance();

    /// After `delay` seconds, clears `text` and types `sentence` into it; `onLineBreak(n)` (n from 0)
    /// is called at each line feed after a pause, `onEnd` once the whole sentence is written. A sentence
    /// still being typed is dropped for the new one.
    void SetText(Text* text, std::string sentence, float delay, LineBreak onLineBreak = nullptr,
                 std::function<void()> onEnd = nullptr);
    /// Finishes at once: the whole sentence is written, the line feeds not yet reported are, and `onEnd`
    /// is called. Nothing when no sentence is being typed.
    void OnStop();
    bool IsTyping() const { return static_cast<bool>(m_sequence); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Routine Type(float delay);
    void Finish();

    CoroutineHandle m_sequence;
    std::string _sentence;
    Ref<Text> _text;
    LineBreak _onLineBreak;
    std::function<void()> _onEnd;
    int _lineBreaks = 0;        // line feeds reported so far
    unsigned m_generation = 0;  // every SetText and OnStop takes the next one; an outrun sequence ends
    bool m_removed = false;
};

}  // namespace heave
