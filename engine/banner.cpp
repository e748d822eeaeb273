#include "engine/banner.h"

#include <algorithm>
#include <limits>

namespace vexo {

std::string substringRule(std::string_view text, std::int32_t start, std::int32_t count)
{
    const auto length = static_cast<std::int64_t>(text.size());
    if (start > length || count < 1)
        return {};
    const std::int64_t first = std::max<std::int64_t>(start, 1);
    const std::int64_t taken = std::min<std::int64_t>(count, length - first + 1);
    return std::string(
        text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(taken)));
}

BannerStep bannerTick(std::string_view lastMessage, std::int32_t pos)
{
    // Compared in 64 bits: p + 6 cannot overflow, and no text length is cut short.
    const auto length = static_cast<std::int64_t>(lastMessage.size());
    if (length > static_cast<std::int64_t>(pos) + 6) {
        // The window holds at most p + 20 bytes; a count beyond the 32-bit range means "all".
        const std::int64_t count = std::min<std::int64_t>(
            static_cast<std::int64_t>(pos) + 20, std::numeric_limits<std::int32_t>::max());
        BannerStep step;
        step.caption = substringRule(lastMessage, pos, static_cast<std::int32_t>(count));
        // BannerPos is a signed 32-bit counter; stepping it in unsigned arithmetic wraps it at its
        // maximum instead of overflowing, which signed arithmetic leaves undefined.
        step.nextPos = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) + 1U);
        return step;
    }
    // The resting tick: the caption keeps the last window.
    return BannerStep { std::nullopt, 0 };
}

} // namespace vexo
