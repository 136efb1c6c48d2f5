// SPDX-License-Identifier: GPL-3.0-or-later
// The library holding the program's compiled-in resources: the icon, the pointer and the alert.
namespace kelvoran::assets {
// Qt registers the resources themselves; this library only carries them.
int resourcesLinked = 1;
}  // namespace kelvoran::assets
