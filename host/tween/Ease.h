// Easing curves: map the linear progress t in [0, 1] to the eased progress.
#pragma once

#include "host/scene/Fields.h"

namespace Host {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutSine, OutBack };

template <>
struct EnumNames<Ease> {
    static constexpr EnumName<Ease> Values[] = {{Ease::Linear, "Linear"},       {Ease::InQuad, "InQuad"},
                                                {Ease::OutQuad, "OutQuad"},     {Ease::InOutQuad, "InOutQuad"},
                                                {Ease::InCubic, "InCubic"},     {Ease::OutCubic, "OutCubic"},
                                                {Ease::InOutSine, "InOutSine"}, {Ease::OutBack, "OutBack"}};
};

// t is clamped into [0, 1]; every curve gives 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

} // namespace Host
