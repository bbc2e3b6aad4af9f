#pragma once
// Picture helpers: a copy of what a view painted, kept as a texture.

#include "platform/draw/Texture.h"

namespace heave::VornExtensionsUtility {

/// A new 32-bit ARGB texture of the render texture's size holding its pixels. The render texture is the
/// active render target while it is read; the one active before is active again afterwards.
Texture2D ConvertRenderTextureToTexture(RenderTexture& renderTexture);

}  // namespace heave::VornExtensionsUtility
