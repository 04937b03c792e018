#pragma once
// Names and results in the sets records of China, Japan and Korea are written in, as their
// encoders write the bytes: GB18030 (its GB2312 part), Shift-JIS (CP932) and EUC-KR (CP949).

namespace kalmiro::test {

// GB18030
constexpr const char* kLeeChangho = "\xC0\xEE\xB2\xFD\xB8\xE4";                    // 李昌镐
constexpr const char* kChoHunhyunGb = "\xB2\xDC\xDE\xB9\xEE\xE7";                  // 曹薰铉
constexpr const char* kBlackByResignationGb = "\xBA\xDA\xD6\xD0\xC5\xCC\xCA\xA4";  // 黑中盘胜
constexpr const char* kBlackBy3AndAHalfGb = "\xBA\xDA\xCA\xA4" "3" "\xC4\xBF\xB0\xEB";  // 黑胜3目半
constexpr const char* kIyamaYutaGb = "\xBE\xAE\xC9\xBD\xD4\xA3\xCC\xAB";  // 井山裕太, which the detector
                                                                           // alone takes for Latin-1
// Shift-JIS: a second byte may be a letter of ASCII ("R", "T", "z") or its backslash.
constexpr const char* kIyamaYuta = "\x88\xE4\x8E" "R" "\x97" "T" "\x91\xBE";  // 井山裕太
constexpr const char* kChoU = "\x92\xA3\x9E" "z";                             // 張栩
constexpr const char* kBlackByResignationSjis = "\x8D\x95\x92\x86\x89\x9F\x82\xB5\x8F\x9F\x82\xBF";  // 黒中押し勝ち
constexpr const char* kWhiteBy3AndAHalfSjis = "\x94\x92" "3" "\x96\xDA\x94\xBC\x8F\x9F\x82\xBF";  // 白3目半勝ち
constexpr const char* kOnTimeSjis = "\x8E\x9E\x8A\xD4\x8F\x9F\x82\xBF";                         // 時間勝ち
// EUC-KR
constexpr const char* kIyamaYutaKr = "\xEF\xCC\xDF\xA3\xEB\xAE\xF7\xBC";  // 井山裕太 in hanja
constexpr const char* kLeeChangHo = "\xC0\xCC\xC3\xA2\xC8\xA3";                      // 이창호
constexpr const char* kChoHunhyunKr = "\xC1\xB6\xC8\xC6\xC7\xF6";                    // 조훈현
constexpr const char* kBlackByResignationKr = "\xC8\xE6 \xBA\xD2\xB0\xE8\xBD\xC2";   // 흑 불계승
constexpr const char* kWhiteBy3AndAHalfKr = "\xB9\xE9 3.5\xC1\xFD\xBD\xC2";          // 백 3.5집승
constexpr const char* kBlackOnTimeKr = "\xC8\xE6 \xBD\xC3\xB0\xA3\xBD\xC2";          // 흑 시간승

}  // namespace kalmiro::test
