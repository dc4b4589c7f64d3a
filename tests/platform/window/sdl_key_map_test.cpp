// SDL's key events, as a desktop sends them, placed on the keys of a US PC
// keyboard with their modifiers.
#include "platform/window/sdl_key_map.h"

#include <gtest/gtest.h>

#include <optional>

namespace ripple {
namespace {

// Builds the key part of an SDL event by hand. The scancode is the key's place and the sym is what
// the layout puts there, so a case can set the two apart to act as a non-US keyboard. Value
// initialisation leaves the remaining fields zero.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

// Names the keypad block outright, since a plain PcKey{code} in the table leaves the block at its
// default.
constexpr PcKey Keypad(std::uint8_t scan_code) {
  return PcKey{scan_code, KeyBlock::kKeypad};
}

// One row of the table: an empty key means that the event must land on no PC key at all.
struct PlaceCase {
  const char* what;
  SDL_Keysym keysym;
  std::optional<PcKey> key;
};

TEST(SdlKeyMap, PlacesEverySdlKeyOnItsPcKey) {
  // The rows with differing place and sym fix which of the two decides. A letter in the sym wins:
  // the Q place giving SDLK_a expects 0x1E, the same as the US A key. Without a letter the place
  // counts: 0xE9 on the 2 key expects 0x03. The two rows expecting 0x32 get there both ways, one
  // through the sym m on the semicolon's place, the other through the M place when its sym is a
  // comma.
  const PlaceCase cases[] = {
      {"a", Key(SDL_SCANCODE_A, SDLK_a), PcKey{0x1E}},
      {"b", Key(SDL_SCANCODE_B, SDLK_b), PcKey{0x30}},
      {"z", Key(SDL_SCANCODE_Z, SDLK_z), PcKey{0x2C}},
      {"1", Key(SDL_SCANCODE_1, SDLK_1), PcKey{0x02}},
      {"0", Key(SDL_SCANCODE_0, SDLK_0), PcKey{0x0B}},
      {"=", Key(SDL_SCANCODE_EQUALS, SDLK_EQUALS), PcKey{0x0D}},
      {"Space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), pc_keys::kSpace},
      {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), pc_keys::kEscape},
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), pc_keys::kEnter},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), pc_keys::kTab},
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), pc_keys::kBackspace},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), pc_keys::kF1},
      {"F10", Key(SDL_SCANCODE_F10, SDLK_F10), PcKey{0x44}},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), pc_keys::kF11},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), pc_keys::kF12},
      {"Up", Key(SDL_SCANCODE_UP, SDLK_UP), pc_keys::kUp},
      {"Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), pc_keys::kHome},
      {"Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), pc_keys::kDelete},
      {"PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), pc_keys::kPageUp},
      {"Pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), pc_keys::kPause},
      {"Print Screen", Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), pc_keys::kPrintScreen},
      {"the extra key of international keyboards", Key(SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS),
       PcKey{0x56}},
      {"the ISO keyboard's hash key is the backslash's place",
       Key(SDL_SCANCODE_NONUSHASH, SDLK_HASH), PcKey{0x2B}},
      {"keypad 7", Key(SDL_SCANCODE_KP_7, SDLK_KP_7), Keypad(0x47)},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Keypad(0x1C)},
      {"keypad plus", Key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), Keypad(0x4E)},
      {"keypad minus", Key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), Keypad(0x4A)},
      {"é on a French keyboard's 2 place", Key(SDL_SCANCODE_2, 0xE9), PcKey{0x03}},
      {"AZERTY A key: the layout's letter decides", Key(SDL_SCANCODE_Q, SDLK_a), PcKey{0x1E}},
      {"AZERTY M place giving a comma keeps the US letter of that place",
       Key(SDL_SCANCODE_SEMICOLON, SDLK_m), PcKey{0x32}},
      {"a letter place whose layout puts a comma there keeps its letter",
       Key(SDL_SCANCODE_M, SDLK_COMMA), PcKey{0x32}},
      {"a modifier alone", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), std::nullopt},
      {"a key the PC lacks", Key(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), std::nullopt},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(PcKeyFor(c.keysym), c.key) << c.what;
}

TEST(SdlKeyMap, ReadsTheModifiersAndAltGrIsNotAlt) {
  const KeyModifiers shift = ModifiersFor(KMOD_RSHIFT);
  EXPECT_TRUE(shift.shift);
  EXPECT_FALSE(shift.ctrl || shift.alt || shift.caps_lock || shift.num_lock);
  // The masks mix left and right keys, so a modifier has to be recognised by the side given here,
  // the right Alt included.
  const KeyModifiers all = ModifiersFor(KMOD_LCTRL | KMOD_RALT | KMOD_CAPS | KMOD_NUM);
  EXPECT_TRUE(all.ctrl && all.alt && all.caps_lock && all.num_lock);
  EXPECT_FALSE(all.shift);
  // SDL reports AltGr as KMOD_MODE, a bit apart from KMOD_RALT, so it must set none of these three
  // flags.
  const KeyModifiers alt_gr = ModifiersFor(KMOD_MODE);
  EXPECT_FALSE(alt_gr.alt || alt_gr.ctrl || alt_gr.shift);
}

TEST(SdlKeyMap, AKeyEventBecomesAStrokeWhoseTextComesAfter) {
  SDL_KeyboardEvent event{};
  event.keysym = Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  event.repeat = 1;
  const KeyStroke stroke = StrokeFor(event);
  EXPECT_EQ(stroke.key, pc_keys::kEnter);
  EXPECT_TRUE(stroke.modifiers.alt);
  EXPECT_TRUE(stroke.repeat);
  EXPECT_FALSE(stroke.text.has_value()) << "SDL's text input brings the text";
  // The same event with only the repeat count changed, so the flag can come from nothing else.
  event.repeat = 0;
  EXPECT_FALSE(StrokeFor(event).repeat);
}

// The key code names the character the layout puts on the key, which the
// player's + and - follow; keys whose code is only their place have none.
TEST(SdlKeyMap, AStrokeCarriesTheCharacterTheLayoutPutsOnTheKey) {
  // SDL's key codes for printable keys are the Unicode character itself, so 0xE9 gives U+00E9.
  // Keys without one carry their scancode with bit 30 set: the keypad minus is 0x40000056, which
  // is no character. Enter (13) and Delete (127) lack that bit and must be left out as control
  // characters. The row with Shift expects a plain =, as modifiers don't alter the layout's
  // character.
  const struct {
    const char* what;
    SDL_Keysym keysym;
    std::optional<char32_t> character;
  } cases[] = {
      {"French -, on the 6 key", Key(SDL_SCANCODE_6, SDLK_MINUS), U'-'},
      {"French =, Shift and it give +", Key(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT), U'='},
      {"German +, at the US ] place", Key(SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS), U'+'},
      {"French é, on the 2 key", Key(SDL_SCANCODE_2, 0xE9), U'\u00e9'},
      {"keypad -, a place only", Key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), std::nullopt},
      {"Left, a place only", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), std::nullopt},
      {"Enter, a control character", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), std::nullopt},
      {"Delete, a control character", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), std::nullopt},
  };
  for (const auto& c : cases) {
    SDL_KeyboardEvent event{};
    event.keysym = c.keysym;
    // Comparing optionals also catches a character reported where none is expected.
    EXPECT_EQ(StrokeFor(event).layout_character, c.character) << c.what;
  }
}

}  // namespace
}  // namespace ripple
