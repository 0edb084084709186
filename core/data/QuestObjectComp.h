// A person or thing that belongs to a running quest: not counted among the
// street's people.
#pragma once

namespace Kestrine {

struct QuestObjectComp {};

} // namespace Kestrine
