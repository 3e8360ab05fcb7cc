// Keeps the game library non-empty while its folders fill up.
namespace cb {
int GameLibraryAnchor() { return 0; }
}  // namespace cb
