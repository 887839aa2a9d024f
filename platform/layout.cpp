/*
 * Keeps the one process-wide layout, which UseLayout replaces whole.
 */
#include "platform/layout.h"

namespace tav {

namespace {

Layout current;

}  // namespace

void UseLayout(const Layout& layout) { current = layout; }

const Layout& CurrentLayout() { return current; }

}  // namespace tav
