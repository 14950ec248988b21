#pragma once
// A plain coloured rectangle (a window's background). With raycastTarget on
// (the default) it blocks fingers from what lies below it.
#include "engine/core/Math.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

class Panel : public Widget {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    bool CatchesPointer() const override { return raycastTarget; }
    static void Register(TypeBuilder<Panel>& t);
};

}  // namespace hh
