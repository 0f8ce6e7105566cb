/*
 * Keeps the single UIState, made on first use, for all callers.
 */
#include "UIState.h"

UIState& GetUIState() {
    static UIState state;
    return state;
}
