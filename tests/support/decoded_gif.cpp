/*
 * Reads a GIF with giflib and rebuilds what the screen shows after each frame. One canvas of
 * colour indices lives through the whole loop: a frame overwrites the rectangle it stores, and the
 * canvas is then copied into the result. Delay, disposal and palette are taken per frame, while
 * size and looping belong to the whole file.
 */
#include "decoded_gif.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

namespace ripple::testing {

std::optional<DecodedGif> DecodeGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  // Closes the file on each later return, a failed slurp included.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> closing(gif, [](GifFileType* g) {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  });
  if (DGifSlurp(gif) != GIF_OK) return std::nullopt;
  DecodedGif decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight,
                                   static_cast<std::uint8_t>(gif->SBackGroundColor));
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    // Stops one short because the loop count sits in the block after the application name; its two
    // count bytes at zero mean endless looping.
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
          next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
        decoded.loops_for_ever = true;
      }
    }
    ShownFrame frame;
    GraphicsControlBlock control{};
    // A frame without a control block keeps -1 for both, distinct from a stored delay of 0.
    if (DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    const GifImageDesc& at = image.ImageDesc;
    frame.left = at.Left;
    frame.top = at.Top;
    frame.width = at.Width;
    frame.height = at.Height;
    for (int y = 0; y < at.Height; ++y) {
      for (int x = 0; x < at.Width; ++x) {
        canvas[static_cast<std::size_t>(at.Top + y) * gif->SWidth + at.Left + x] =
            image.RasterBits[static_cast<std::size_t>(y) * at.Width + x];
      }
    }
    // A frame's own table wins over the screen's; with neither, the palette stays empty.
    const ColorMapObject* map = at.ColorMap != nullptr ? at.ColorMap : gif->SColorMap;
    for (int c = 0; map != nullptr && c < map->ColorCount; ++c) {
      frame.palette_rgb.insert(frame.palette_rgb.end(),
                               {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
    }
    frame.indices = canvas;
    decoded.frames.push_back(std::move(frame));
  }
  return decoded;
}

}  // namespace ripple::testing
