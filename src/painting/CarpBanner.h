#pragma once
// The carp painting's five small banners: cloths of 8 rows by 5 columns hung from a pole along their left edge and
// a rod along their top, pressed by the wind where their pole stands and fluttering more toward the free corner.
// Points are in banner units (one banner height), z toward the viewer.
#include <array>
#include <cstdint>
#include <span>

#include "painting/CarpStreamer.h"

namespace lum {

inline constexpr int kBannerRows = 8;
inline constexpr int kBannerColumns = 5;
inline constexpr int kBannerPoints = kBannerRows * kBannerColumns;
inline constexpr std::size_t kBannerRecordBytes = 496;

using BannerPoint = std::array<float, 3>;

struct CarpBanner {
  std::array<BannerPoint, kBannerPoints> points{};
  std::array<BannerPoint, kBannerPoints> previous{};
  float phase1 = 0;
  float phase2 = 0;
};

// Where a banner stands in the picture, its size and a value handed to the shader as it is.
struct CarpBannerPole {
  float x, y, scale, fourth;
};

inline constexpr std::array<CarpBannerPole, 5> kCarpBannerPoles{{{-0.86f, -0.27f, 0.17f, 3.3f},
                                                                 {-0.4f, -0.29f, 0.2f, 4.1f},
                                                                 {-0.3f, -0.28f, 0.18f, 5.2f},
                                                                 {0.12f, -0.3f, 0.21f, 6.6f},
                                                                 {1.1f, -0.29f, 0.16f, 7.4f}}};

// The rest place of the point in `row` and `column`: hanging flat from the rod, beside the pole.
BannerPoint bannerRestPoint(int row, int column);
// A banner hanging still at rest.
CarpBanner restingBanner();
// How many substeps a frame of dt is stepped in: at most 1/240 s each, over at most 0.05 s.
int bannerSubsteps(double dt);
// Steps it by dt in the wind at its pole; nothing when dt is not above 0 or the wind is not finite.
void stepCarpBanner(CarpBanner& banner, const CarpBannerPole& pole, float baseWind,
                    const std::array<CarpGust, 4>& gusts, double dt);
// How squarely the cloth faces the viewer at a point, 0 edge-on to 1 facing.
float bannerFacing(const CarpBanner& banner, int row, int column);
// Writes the banner's 496-byte record: the pole's four values, then its 40 picture x, 40 picture y and 40 facings.
void packCarpBanner(std::span<float, kBannerRecordBytes / 4> destination, const CarpBannerPole& pole,
                    const CarpBanner& banner);

}  // namespace lum
