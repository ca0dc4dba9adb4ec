// Reference counting shared by every object the library hands out: the one count of
// harness/ (starting at the reference the receiver owns), and the library-wide count of
// objects alive that tests read through the control interface.
#pragma once

#include "controls.h"
#include "harness/quote_object.h"

namespace vasim {

template <class Interface> class RefObject : public harness::Counted<Interface> {
public:
    RefObject() { Ctl().objectsAlive.fetch_add(1); }

protected:
    ~RefObject() override { Ctl().objectsAlive.fetch_sub(1); }
};

} // namespace vasim
