/*
 * Runs two modal dialogs that edit a settings record. Each Run function keeps a DialogState on its
 * stack and passes its address through WM_INITDIALOG into the dialog's DWLP_USER slot, where later
 * messages find it. Controls are filled from the record, and the record changes only when Set is
 * clicked and the option rules accept the input. Text for the message is first cut to its byte
 * limit by FitAnsi.
 */
#include "ui/win32/option_dialogs.h"

#include <string>

#include "core/window/option_rules.h"
#include "core/window/option_templates.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

// What one open dialog keeps: the record, and the passes box's last text
// that the rules allowed.
struct DialogState {
  // Not owned; it belongs to the caller of the Run function and is written in place.
  SettingsRecord* settings = nullptr;
  std::wstring passes_text;
};

// Null until WM_INITDIALOG has stored the pointer, so command handlers check it before use.
DialogState* StateOf(HWND dialog) {
  return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::wstring ControlText(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(control);
  // One more than the length leaves room for the NUL that GetWindowTextW writes; the resize below
  // drops it again.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

INT_PTR CALLBACK PassesDialog(HWND dialog, UINT message, WPARAM wparam,
                              LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<DialogState*>(lparam);
      // Must come before the text is set: SetDlgItemTextW sends EN_CHANGE at once, and that
      // handler looks the state up here.
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      SendDlgItemMessageW(dialog, kOptionIdEdit, EM_LIMITTEXT,
                          kPassesEditMaxChars, 0);
      // Saved before it is shown, so that the EN_CHANGE it causes already has a text to fall back
      // on.
      state->passes_text = Wide(PassesEditText(state->settings->passes));
      SetDlgItemTextW(dialog, kOptionIdEdit, state->passes_text.c_str());
      return FALSE;
    }
    case WM_COMMAND: {
      DialogState* state = StateOf(dialog);
      if (state == nullptr) return FALSE;
      if (LOWORD(wparam) == kOptionIdSet) {
        // A refused count leaves the dialog open with the text as it was typed.
        if (ApplyPassesSet(Narrow(ControlText(dialog, kOptionIdEdit)),
                           state->settings)) {
          EndDialog(dialog, 1);
        }
      } else if (LOWORD(wparam) == kOptionIdEdit &&
                 HIWORD(wparam) == EN_CHANGE) {
        // A pasted text the box may not hold is taken back.
        const std::wstring text = ControlText(dialog, kOptionIdEdit);
        if (IsPassesEditText(Narrow(text))) {
          state->passes_text = text;
        } else {
          // This raises EN_CHANGE again from inside the handler. A text saved by the branch above
          // has already passed the rule, so the nested call just stores it once more.
          SetDlgItemTextW(dialog, kOptionIdEdit, state->passes_text.c_str());
          const LPARAM end = static_cast<LPARAM>(state->passes_text.size());
          // Setting the text moves the caret to the start; this puts it back at the end.
          SendDlgItemMessageW(dialog, kOptionIdEdit, EM_SETSEL, end, end);
        }
      }
      // Enter and Escape arrive as IDOK and IDCANCEL, which match no branch above, so the dialog
      // stays open.
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return FALSE;
    default:
      return FALSE;
  }
}

// Set and the no-message box are not in the list, so the choice can still be undone or stored
// while the text is grey.
void EnableTextControls(HWND dialog, bool enabled) {
  for (int id : {kOptionIdLabel, kOptionIdEdit, kOptionIdDefaultText}) {
    EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
  }
}

INT_PTR CALLBACK MessageDialog(HWND dialog, UINT message, WPARAM wparam,
                               LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<DialogState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      // This limit counts characters typed, not bytes. In a double-byte code page 50 characters
      // can take up to 100 bytes, which is why Set also calls FitAnsi.
      SendDlgItemMessageW(dialog, kOptionIdEdit, EM_LIMITTEXT, kFunnyMessageMax,
                          0);
      const MessageDialogState shown = InitialMessageState(*state->settings);
      SetDlgItemTextW(dialog, kOptionIdEdit, AnsiToWide(shown.text).c_str());
      CheckDlgButton(dialog, kOptionIdNoMessage,
                     shown.no_message ? BST_CHECKED : BST_UNCHECKED);
      EnableTextControls(dialog, shown.text_controls_enabled);
      return FALSE;
    }
    case WM_COMMAND: {
      DialogState* state = StateOf(dialog);
      if (state == nullptr) return FALSE;
      const bool no_message =
          IsDlgButtonChecked(dialog, kOptionIdNoMessage) == BST_CHECKED;
      switch (LOWORD(wparam)) {
        case kOptionIdDefaultText:
          // Fills the edit box only; the record waits for Set.
          SetDlgItemTextW(dialog, kOptionIdEdit,
                          AnsiToWide(kDefaultFunnyMessage).c_str());
          break;
        case kOptionIdNoMessage:
          EnableTextControls(dialog, TextControlsEnabled(no_message));
          break;
        case kOptionIdSet: {
          const std::string text =
              FitAnsi(ControlText(dialog, kOptionIdEdit), kFunnyMessageMax);
          // The text is passed along even when no message is wanted, and the dialog ends only if
          // the rules accept the pair.
          if (ApplyMessageSet(no_message, text, state->settings)) {
            EndDialog(dialog, 1);
          }
          break;
        }
        default:
          break;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Converts the whole text again after each character dropped, since the bytes per character depend
// on the code page. With "abcdef" and a limit of 4, the size goes 6, 5, 4 and "abcd" is returned.
// An empty text ends the loop at once.
std::string FitAnsi(const std::wstring& text, size_t limit) {
  std::wstring kept = text;
  std::string ansi = WideToAnsi(kept);
  while (ansi.size() > limit && !kept.empty()) {
    // Drops the last character, both halves of a surrogate pair at once.
    size_t cut = kept.size() - 1;
    // Low surrogates lie in 0xDC00 to 0xDFFF and high ones in 0xD800 to 0xDBFF; only a low one
    // right after a high one is cut as a pair.
    if (cut > 0 && kept[cut] >= 0xDC00 && kept[cut] <= 0xDFFF &&
        kept[cut - 1] >= 0xD800 && kept[cut - 1] <= 0xDBFF) {
      --cut;
    }
    kept.resize(cut);
    ansi = WideToAnsi(kept);
  }
  return ansi;
}

void RunPassesDialog(HINSTANCE instance, HWND owner, SettingsRecord* settings) {
  // The dialog holds a pointer to this local. That works because DialogBoxParamW returns only
  // after the dialog has ended.
  DialogState state;
  state.settings = settings;
  const int resource = settings->language == Language::kRussian
                           ? QV_IDD_PASSES_RUSSIAN
                           : QV_IDD_PASSES_ENGLISH;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(resource), owner, &PassesDialog,
                  reinterpret_cast<LPARAM>(&state));
}

void RunMessageDialog(HINSTANCE instance, HWND owner,
                      SettingsRecord* settings) {
  DialogState state;
  state.settings = settings;
  // The language is read when the dialog opens, from the same record the dialog edits.
  const int resource = settings->language == Language::kRussian
                           ? QV_IDD_MESSAGE_RUSSIAN
                           : QV_IDD_MESSAGE_ENGLISH;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(resource), owner, &MessageDialog,
                  reinterpret_cast<LPARAM>(&state));
}

}  // namespace quilvarden
