#pragma once

#include <QAccessible>
#include <QString>

#include <vector>

class QObject;

namespace quellmar::testing {

struct AccessibleNode {
  QAccessible::Role role;
  QString name;
  QString description;
  QAccessible::State state;
  int childCount;
};

// Every visible node at and below `root` in the program's own tree, depth
// first, asked in-process (over D-Bus the main thread would wait for itself).
std::vector<AccessibleNode> accessibleTree(QObject* root);

}  // namespace quellmar::testing
