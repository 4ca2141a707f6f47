// The style bits of a classic dialog template and of its controls, with the
// values the Windows resource format gives them, so that the core's
// templates can say exactly what each resource holds. The Win32 tests check
// every value against the system's own headers.

#ifndef QUILVARDEN_CORE_WINDOW_DIALOG_STYLES_H_
#define QUILVARDEN_CORE_WINDOW_DIALOG_STYLES_H_

#include <cstdint>

namespace quilvarden {

// Window styles.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsTabStop = 0x00010000;
// Caption, system menu, sizing frame, minimize and maximize boxes.
constexpr uint32_t kWsOverlappedWindow = 0x00CF0000;

// Dialog styles.
constexpr uint32_t kDs3dLook = 0x0004;
constexpr uint32_t kDsSetFont = 0x0040;
constexpr uint32_t kDsModalFrame = 0x0080;

// Extended window styles.
constexpr uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr uint32_t kWsExAcceptFiles = 0x00000010;
constexpr uint32_t kWsExWindowEdge = 0x00000100;
constexpr uint32_t kWsExAppWindow = 0x00040000;

// Button styles: the type in the low four bits, then the alignment.
constexpr uint32_t kBsTypeMask = 0x000F;
constexpr uint32_t kBsPushButton = 0x0000;
constexpr uint32_t kBsAutoCheckBox = 0x0003;
constexpr uint32_t kBsCenter = 0x0300;

// Static control styles: the type in the low five bits.
constexpr uint32_t kSsTypeMask = 0x001F;
constexpr uint32_t kSsLeft = 0x0000;

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_DIALOG_STYLES_H_
