// Fixed storage of String variables: slots of 499 characters and the
// terminator, set up on first use and kept for the whole process.
#include <string.h>

#include "arrayops.h"
#include "messages.h"
#include "utilities.h"

// Keeps String variables in static storage, copying each text in so that it no longer depends on
// the caller's memory. Setters and the getter first make slots point to that storage, then check
// the slot number. A slot not yet set reads as empty, because static storage starts zeroed.
static char (*slots)[stringVariableLength] = NULL;

static void setUpSlots(void) {
    static char storage[stringVariableSlots][stringVariableLength];
    if (!slots) slots = storage;
}

void setStringVariable(String text, Integer slot) {
    setUpSlots();
    if (slot < 0 || slot >= stringVariableSlots) {
        modelMessage("Internal error in String handling.");
        return;
    }
    if (!text) text = "";
    size_t length = strlen(text);
    // A text of 600 characters keeps its first 499 and is reported as truncated.
    size_t kept = length < stringVariableLength - 1 ? length : stringVariableLength - 1;
    memcpy(slots[slot], text, kept);
    slots[slot][kept] = '\0';
    if (length > kept) {
        modelMessage("Truncated string variable to");
        modelMessage(slots[slot]);
    }
}

void setStringArrayVariable(StringArray texts, Integer firstSlot) {
    Integer count = NumberOfElements(texts);
    // The whole range is checked before any slot is written; subtracting avoids an overflow in
    // firstSlot + count.
    if (firstSlot < 0 || count > stringVariableSlots - firstSlot) {
        modelMessage("Internal error in String array handling.");
        return;
    }
    for (Integer k = 0; k < count; ++k) setStringVariable(texts.data[k], firstSlot + k);
}

String getStringVariable(Integer slot) {
    setUpSlots();
    if (slot < 0 || slot >= stringVariableSlots) return "";
    return slots[slot];
}
