// One node of the level's walkable grid: a cell of the ground map, walkable where there is ground
// and no wall, with the world position of the cell's centre.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

// How a search may step diagonally from a node.
enum class DiagonalMode : int { None = 0, Diagonal = 1, NoCornerCutting = 2, UseGlobal = 3 };

class MyTile {
public:
    MyTile() = default;
    MyTile(bool walkable, Vec3 worldPos, DiagonalMode mode = DiagonalMode::Diagonal)
        : m_isWalkable(walkable), m_worldPos(worldPos), m_mode(mode) {}

    bool IsWalkable() const { return m_isWalkable; }
    void SetWalkable(bool walkable) { m_isWalkable = walkable; }
    float Weighting() const { return m_weighting; }
    Vec3 WorldPosition() const { return m_worldPos; }
    DiagonalMode Mode() const { return m_mode; }

private:
    bool m_isWalkable = false;
    float m_weighting = 0;
    Vec3 m_worldPos;
    DiagonalMode m_mode = DiagonalMode::Diagonal;
};

// The grid of a level, indexed [column][row]; column 0 / row 0 is the lowest cell of the ground
// map's bounds.
using TileArray = std::vector<std::vector<MyTile>>;

}  // namespace cb
