#pragma once

// The real desktop of DesktopFields, with the tests' own accessible peer
// (support/hosts/peer) as the application in front.
#include "AccessiblePeer.h"
#include "fields/DesktopFields.h"

namespace quellmar::desktop::testing {

using quellmar::testing::AccessiblePeer;
using quellmar::testing::AccessiblePeerLaunch;

class PeerFields : public DesktopFields {
 protected:
  std::unique_ptr<AccessiblePeer> startPeer(const AccessiblePeerLaunch& launch) {
    auto peer = AccessiblePeer::start(launch);
    EXPECT_TRUE(peer) << peer.error();
    return peer ? std::move(*peer) : nullptr;
  }
};

}  // namespace quellmar::desktop::testing
