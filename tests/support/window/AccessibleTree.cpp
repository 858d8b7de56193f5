/*
 * Reads accessibility trees for the window tests in two ways: by walking Qt's interfaces in this
 * process, and by running a helper program and keeping what it prints.
 */
#include "AccessibleTree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <functional>

namespace quellmar::testing {

std::vector<AccessibleNode> accessibleTree(QObject* root) {
  std::vector<AccessibleNode> out;
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
    // An invisible node hides its whole subtree. The depth limit ends a chain of children that
    // loops back on itself.
    if (!node || depth > 60 || node->state().invisible) return;
    out.push_back({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description), node->state(),
                   node->childCount()});
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
  };
  walk(QAccessible::queryAccessibleInterface(root), 0);
  return out;
}

void readTreeOverTheBus(QString& tree) {
  QProcess reader;
  reader.start(QStringLiteral(QUELLMAR_ATSPI_TREE), {QCoreApplication::applicationName()});
  ASSERT_TRUE(reader.waitForStarted(5000));
  // Waiting this way keeps the application's events running, so it can answer the reader
  // meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 60000)) << "the reader hangs";
  tree = QString::fromUtf8(reader.readAllStandardOutput());
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
}

}  // namespace quellmar::testing
