/*
 * Maps each run activity to the string-table slot holding its status text.
 */
#include "core/engine/run_view.h"

#include "core/texts/string_table.h"

namespace quilvarden {

int ActivitySlot(Activity activity) {
  switch (activity) {
    case Activity::kKillingFiles:
      return kSlotKillingFiles;
    case Activity::kPause:
      return kSlotPause;
    case Activity::kInterrupted:
      return kSlotInterrupted;
    case Activity::kDone:
      return kSlotDone;
  }
  // Reached only by a value outside the enumerators.
  return kSlotDone;
}

}  // namespace quilvarden
