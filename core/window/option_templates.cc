/*
 * Holds the two option dialogs as constant tables, one per dialog and language, and picks between
 * them. The accessors return references to these static tables, so nothing is copied and pointers
 * from Find into them stay valid while the program runs. Ids, kinds and order match between the
 * languages; captions, texts and label boxes may differ.
 */
#include "core/window/option_templates.h"

namespace quilvarden {
namespace {

using K = OptionControlKind;

// The fourth value is control_count and must equal the number of rows: Find stops there, and the
// unused places of the array keep id 0.
const OptionDialogTemplate kPassesRussian = {
    "Quilvarden",
    133,
    39,
    3,
    {
        {kOptionIdLabel, K::kLabel, 2, 8, 80, 8, "Количество проходов:"},
        {kOptionIdEdit, K::kEdit, 80, 7, 48, 12, "", true},
        {kOptionIdSet, K::kPushButton, 40, 22, 52, 14, "Установить"},
    },
};

// The label ends at 16 + 62 = 78, two units before the edit box at 80.
const OptionDialogTemplate kPassesEnglish = {
    "Quilvarden",
    133,
    39,
    3,
    {
        {kOptionIdLabel, K::kLabel, 16, 8, 62, 8, "Amount of passes:"},
        {kOptionIdEdit, K::kEdit, 80, 7, 48, 12, "", true},
        {kOptionIdSet, K::kPushButton, 40, 22, 52, 14, "Set"},
    },
};

const OptionDialogTemplate kMessageRussian = {
    "Веселая надпись",
    214,
    65,
    5,
    {
        {kOptionIdLabel, K::kLabel, 4, 8, 112, 8,
         "Текст (максимум 50 символов):"},
        {kOptionIdEdit, K::kEdit, 4, 20, 204, 12, ""},
        {kOptionIdDefaultText, K::kPushButton, 148, 4, 60, 12, "По умолчанию"},
        {kOptionIdNoMessage, K::kCheckBox, 4, 36, 60, 12, "Без надписи"},
        {kOptionIdSet, K::kPushButton, 81, 48, 52, 14, "Установить"},
    },
};

const OptionDialogTemplate kMessageEnglish = {
    "Funny message",
    214,
    65,
    5,
    {
        {kOptionIdLabel, K::kLabel, 4, 8, 88, 8, "Text (50 characters max.):"},
        {kOptionIdEdit, K::kEdit, 4, 20, 204, 12, ""},
        {kOptionIdDefaultText, K::kPushButton, 148, 4, 60, 12, "Default text"},
        {kOptionIdNoMessage, K::kCheckBox, 4, 36, 60, 12, "No message"},
        {kOptionIdSet, K::kPushButton, 81, 48, 52, 14, "Set"},
    },
};

}  // namespace

const OptionControl* OptionDialogTemplate::Find(int id) const {
  for (size_t i = 0; i < control_count; ++i) {
    if (controls[i].id == id) return &controls[i];
  }
  return nullptr;
}

const OptionDialogTemplate& PassesDialogTemplate(Language language) {
  // Any language but kRussian gets the English table.
  return language == Language::kRussian ? kPassesRussian : kPassesEnglish;
}

const OptionDialogTemplate& MessageDialogTemplate(Language language) {
  return language == Language::kRussian ? kMessageRussian : kMessageEnglish;
}

}  // namespace quilvarden
