#include "AccessibleTree.h"

#include <functional>

namespace quellmar::testing {

std::vector<AccessibleNode> accessibleTree(QObject* root) {
  std::vector<AccessibleNode> out;
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
    if (!node || depth > 60 || node->state().invisible) return;
    out.push_back({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description), node->state(),
                   node->childCount()});
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
  };
  walk(QAccessible::queryAccessibleInterface(root), 0);
  return out;
}

}  // namespace quellmar::testing
