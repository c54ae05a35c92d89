// Keeps a layer library non-empty while its folder has no sources yet.
[[maybe_unused]] static void LayerAnchor() {}
