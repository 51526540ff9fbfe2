/*
 * Sets an inner protection only after walking the proposed chain and refusing any link that leads
 * back to this object.
 */
#include "codecs/Protection.h"

#include "codecs/CodecErrors.h"

namespace quillo {

void TProtection::SetInnerProtection(TProtection* inner) {
  for (const TProtection* p = inner; p; p = p->InnerProtection())
    if (p == this) throw EProtection("Circular Protection detected, Protection Object is invalid.");
  inner_ = InterfacePtr<TProtection>(inner);
}

}  // namespace quillo
