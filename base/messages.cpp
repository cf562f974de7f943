/*
 * Catches only exceptions derived from std::exception and shows their errorText; any other thrown
 * value passes on out of guarded.
 */
#include "base/messages.h"

#include "base/error.h"

namespace rastrel {

void guarded(Messages &messages, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        messages.showMessage(errorText(error));
    }
}

} // namespace rastrel
