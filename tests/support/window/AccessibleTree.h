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

// This application's tree as a screen reader in another process reads it
// over AT-SPI, one "<depth> <role> | <name> | <description>" line a node,
// into `tree`. Fails the test, fatally when the reader does not start or
// hangs (wrap the call in ASSERT_NO_FATAL_FAILURE).
void readTreeOverTheBus(QString& tree);

}  // namespace quellmar::testing
