// The ids of the main window's menu commands (menus 1 and 2), for both
// front ends and the Windows resources.

#ifndef QUILVARDEN_CORE_WINDOW_MENU_COMMANDS_H_
#define QUILVARDEN_CORE_WINDOW_MENU_COMMANDS_H_

namespace quilvarden {

enum MenuCommand : int {
  kCommandAbout = 50001,
  kCommandRussian = 50002,
  kCommandEnglish = 50003,
  kCommandOneInstance = 50004,
  kCommandFunnyMessage = 50005,
  kCommandPasses = 50006,
  kCommandVerify = 50007,      // "Verify after writing", stored at once
  kCommandSaveReport = 50008,  // "Save report...": the last run's report
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_MENU_COMMANDS_H_
