// Contacts of a convex hull on the face of a box, the engine's own shortcut
// for the common case of a knocked-off rock lying on a tile: when the hull
// is over the box's top face (in the box's own frame) and nearer to it than
// to any side, the face is the only feature that can touch, so its contacts
// are the hull's corners within reach of the face's plane, each at its own
// distance. Every other case (over an edge, beside or under the box) goes to
// Bullet's general convex-convex test, which shares the pair's manifold.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <algorithm>

#include "platform/physics_internal.h"

namespace platform::physics_detail {
namespace {

class HullOnBox final : public btActivatingCollisionAlgorithm {
 public:
  HullOnBox(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
            const btCollisionObjectWrapper* b, bool boxFirst, btCollisionAlgorithmCreateFunc* general)
      : btActivatingCollisionAlgorithm(ci, a, b), boxFirst_(boxFirst), general_(general) {}
  ~HullOnBox() override {
    if (fallback_) {
      fallback_->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(fallback_);
    }
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    const btCollisionObjectWrapper* hull = boxFirst_ ? b : a;
    const btCollisionObjectWrapper* box = boxFirst_ ? a : b;
    // In the pair's order, as Bullet's general test expects of a manifold it shares.
    if (!manifold_) manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    out->setPersistentManifold(manifold_);
    if (!FaceContacts(*hull, *box, *out)) {
      if (!fallback_) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, -1);
        ci.m_manifold = manifold_;
        fallback_ = general_->CreateCollisionAlgorithm(ci, a, b);
      }
      fallback_->processCollision(a, b, info, out);
      out->setPersistentManifold(manifold_);
    }
    if (manifold_->getNumContacts()) out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // no continuous collision
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

 private:
  // The face's contacts; false when the top face alone does not decide.
  bool FaceContacts(const btCollisionObjectWrapper& hullSide, const btCollisionObjectWrapper& boxSide,
                    btManifoldResult& out) const {
    const auto& hull = static_cast<const btConvexHullShape&>(*hullSide.getCollisionShape());
    const auto& box = static_cast<const btBoxShape&>(*boxSide.getCollisionShape());
    const btTransform& boxPose = boxSide.getWorldTransform();
    const btTransform inBox = boxPose.inverseTimes(hullSide.getWorldTransform());
    btVector3 lo, hi;
    hull.getAabb(inBox, lo, hi);  // margin included
    const btVector3 half = box.getHalfExtentsWithMargin();
    // Over the face, its lowest point above the box's middle, and less deep
    // in it than its footprint is from the nearest side.
    if (lo.y() <= 0 || lo.x() < -half.x() || hi.x() > half.x() || lo.z() < -half.z() || hi.z() > half.z()) return false;
    const btScalar side = std::min(half.x() - std::max(-lo.x(), hi.x()), half.z() - std::max(-lo.z(), hi.z()));
    if (half.y() - lo.y() >= side) return false;

    const btScalar reach = manifold_->getContactBreakingThreshold();
    const btScalar margin = hull.getMargin();
    const btVector3 up = boxPose.getBasis().getColumn(1);
    const btVector3& scaling = hull.getLocalScaling();
    const btVector3* points = hull.getUnscaledPoints();
    // A contact is told from the second object of the pair: its normal and
    // its point on that object's surface (the face, or the hull's corner).
    for (int i = 0; i < hull.getNumPoints(); ++i) {
      const btVector3 p = inBox(points[i] * scaling);
      const btScalar distance = p.y() - half.y() - margin;
      if (distance >= reach) continue;
      if (boxFirst_)
        out.addContactPoint(-up, boxPose(btVector3(p.x(), p.y() - margin, p.z())), distance);
      else
        out.addContactPoint(up, boxPose(btVector3(p.x(), half.y(), p.z())), distance);
    }
    return true;
  }

  bool boxFirst_;
  btCollisionAlgorithmCreateFunc* general_;
  btPersistentManifold* manifold_ = nullptr;
  btCollisionAlgorithm* fallback_ = nullptr;  // Bullet's general test, made when first needed
};
static_assert(sizeof(HullOnBox) <= sizeof(btConvexConvexAlgorithm), "fits the dispatcher's algorithm pool");

struct HullOnBoxFunc final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* general = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(HullOnBox));
    return new (memory) HullOnBox(ci, a, b, m_swapped, general);
  }
};

}  // namespace

void InstallHullOnBoxContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                              std::unique_ptr<btCollisionAlgorithmCreateFunc> (&funcs)[2]) {
  for (int boxFirst = 0; boxFirst < 2; ++boxFirst) {
    const int first = boxFirst ? BOX_SHAPE_PROXYTYPE : CONVEX_HULL_SHAPE_PROXYTYPE;
    const int second = boxFirst ? CONVEX_HULL_SHAPE_PROXYTYPE : BOX_SHAPE_PROXYTYPE;
    auto func = std::make_unique<HullOnBoxFunc>();
    func->m_swapped = boxFirst != 0;
    func->general = config.getCollisionAlgorithmCreateFunc(first, second);
    dispatcher.registerCollisionCreateFunc(first, second, func.get());
    funcs[boxFirst] = std::move(func);
  }
}

}  // namespace platform::physics_detail
