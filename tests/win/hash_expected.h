// Made by hash_expected.py (hashlib, zlib): the digests of the Hashes
// window's test data, CRC-32, CRC-32C, MD5, SHA-1, SHA-256, SHA-384, SHA-512.
#pragma once

// Expected digest texts that the window's value fields are compared with as plain strings, so
// lower case and row order both count. The tail is checked before any digest, so a data generator
// that differs from the script's stops the test there, not in digests that cannot match.
constexpr const char* kExpectedTail8 = "339b694fcc5c5b3b";  // the last 8 bytes, a check of the data

constexpr const char* kDigestsWhole[7] = {
    "53ac3776",
    "b115fbff",
    "a188a661e06bf1e535ac0e33eb17106d",
    "492edbe111b7538ccf68cef13d7fba7edd589ddb",
    "7762f243a4babd7adf1f86c69fdbf80b3edf0b5b4ac4062021e43416f47ddac2",
    "ea34701d07f972c9397bed9a014cf35b100d22383eb59069eea31e77db8d81bf01c9367723ba162b5d372823f3a67efb",
    "720ba40963e5aca231d4e68a48ff888a4b7d3fdf0d579559ef5378321bcd01f3dc6d44b58127c53bdc45c21ff6e516070072548e7a3bf89f24d90bb2585bf602",
};

// Bytes 1234567 to 4444444, both included: 4444444 - 1234567 + 1 = 3209878 bytes.
constexpr const char* kDigestsSelection[7] = {
    "423d09e2",
    "36491606",
    "08a1c596b6425f13b843385640e0950b",
    "db0d4f1ea487f173aa70d8ec450a288c6753acce",
    "5654be332ee5489cf9755e16bfe82c0c3ed033d0266d1a0218664ed316a26877",
    "f402b5d3caa7b25dbebfc56f0c60cba57cad12221ef60bce5965b7cc931c0dd09f600af7443ab86fb31bbaf1ecddde6d",
    "3376338fcb29e3cb24d730e2bbeb4ecff4d4673dcde01eabed245b23ed2739acb54b92c12530622a846ccc36a9ecce825e20109cf7b068fa219e9f8f7b6ce564",
};

// The whole data after two unsaved edits: 4 bytes overwritten at 3000000, then 3 inserted at
// 5000000, which makes 5242880 + 3 = 5242883 bytes.
constexpr const char* kDigestsEdited[7] = {
    "6bd5bafa",
    "ec69f0b0",
    "0081ddb331ac3da763da5938457161fc",
    "72dba4169310291e1493788112390565e3adcc36",
    "cc2aded7c44175bfecc4a4f8ea10b00b281146dcb840fd764006d89c62f816b6",
    "56439e98e042196034c43cb277d85e79d1d3e27fcb820de4f0c20870660b5f9a7910c6724f90d41cf485c7420fa35658",
    "3a7d4f2f226d1ad98d637a9afb12a016c234bca366ff3421b1581f9046650107354f123bb7de8329e760a475c4d814d32cb9dff5f481910054308626745a0884",
};

// With no input both CRCs are zero, while the other five still have a fixed, non-zero digest.
constexpr const char* kDigestsEmpty[7] = {
    "00000000",
    "00000000",
    "d41d8cd98f00b204e9800998ecf8427e",
    "da39a3ee5e6b4b0d3255bfef95601890afd80709",
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
};
