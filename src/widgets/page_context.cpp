/*
 * Holds the one shared ShellServices whose every member keeps its default.
 */
#include "page_context.h"

namespace widgets {

ShellServices &ShellServices::none()
{
    static ShellServices defaults;
    return defaults;
}

} // namespace widgets
