/*
 * Returns uncopied views of environment variables, which a later setenv may invalidate.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace vexo {

std::string_view environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    // Building a string_view from a null pointer is undefined.
    return value ? std::string_view(value) : std::string_view();
}

} // namespace vexo
