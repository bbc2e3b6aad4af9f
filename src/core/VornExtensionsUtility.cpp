/*
 * Copies a render texture's pixels into a new texture by switching the active render target for
 * the read and then switching it back.
 */
#include "core/VornExtensionsUtility.h"

namespace heave::VornExtensionsUtility {

Texture2D ConvertRenderTextureToTexture(RenderTexture& renderTexture) {
    RenderTexture* const previous = RenderTexture::Active();
    RenderTexture::SetActive(&renderTexture);
    Texture2D texture(renderTexture.Width(), renderTexture.Height(), TextureFormat::ARGB32);
    // ReadPixels is given no source, so it depends on the SetActive call above.
    texture.ReadPixels({0, 0, renderTexture.Width(), renderTexture.Height()}, 0, 0);
    texture.Apply();
    RenderTexture::SetActive(previous);
    return texture;
}

}  // namespace heave::VornExtensionsUtility
