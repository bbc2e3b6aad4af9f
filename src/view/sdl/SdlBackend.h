#pragma once
// The SDL backend: paints draw lists with SDL2 (windows, events), SDL2_ttf (texts) and SDL2_image (PNG
// files). Built as the shared module the program loads when it needs a view; tests and benchmarks link
// it in directly.

#include <memory>
#include <string>

#include "view/ViewBackend.h"
#include "view/sdl/PictureStyles.h"
#include "view/sdl/SoftwareRaster.h"
#include "view/sdl/TextCache.h"

namespace heave {

class SdlBackend : public ViewBackend {
public:
    explicit SdlBackend(LogFunction log) : m_log(log), m_texts(log), m_software(m_styles, m_texts) {}

    void SetPictureLooks(const PictureLooks& looks) override { m_styles.Add(looks); }
    void SetFontPath(const std::string& path) override { m_texts.SetFontPath(path); }
    bool SavePng(const DrawList& list, const std::string& path, std::string& error) override;
    bool Render(const DrawList& list, RenderTexture& target, std::string& error) override;
    std::unique_ptr<ViewWindow> OpenWindow(const WindowRequest& request, std::string& error) override;
    TextMeasure& Texts() override { return m_texts; }
    DeviceFacts ReadDeviceFacts() override;
    std::shared_ptr<AudioDevice> OpenAudio(std::string& error) override;
    std::shared_ptr<HapticDevice> OpenHaptics() override;

    TextCache& TextStore() { return m_texts; }
    const PictureStyles& Styles() const { return m_styles; }
    void Write(BackendLog type, const std::string& message) const {
        if (m_log) m_log(type, message.c_str());
    }

private:
    LogFunction m_log;
    PictureStyles m_styles;
    TextCache m_texts;
    SoftwareRaster m_software;
};

/// A backend of this module's own, for code linked with it (tests, benchmarks).
std::unique_ptr<ViewBackend> CreateSdlBackend(LogFunction log = nullptr);

}  // namespace heave
