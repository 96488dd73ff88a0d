/*
 * Writes and checks signed statements of a Merkle tree's size and root, and the proofs that rest
 * on them. StationKey reads or makes the secret, SignedTree and SignedNote sign with it, and a
 * reader needs only the text of VerifierKey. ProvenEntry and ProvenExtension first read the path,
 * then have Verified check the note, and only then test the hashes against the signed size and
 * root. A text that fails a check yields nothing, with no reason given, while StationKey returns
 * its error. The signature covers exact bytes, so a change to what a writer here puts out needs
 * the same change in its reader.
 */
#include "records/plain/checkpoint.h"

#include <nettle/base64.h>
#include <nettle/eddsa.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <vector>

#include "records/plain/files.h"

namespace records::plain::checkpoint {

namespace {

constexpr std::uint8_t kEd25519 = 0x01;  // the signature type of the key, as notes name it
const std::string kDash = "\u2014 ";     // a signature line starts with an em dash

std::string Base64(const std::uint8_t* data, std::size_t size) {
    std::string text(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    base64_encode_raw(text.data(), size, data);
    return text;
}

// An empty text decodes to no bytes, not to a failure, so callers check the size they need.
// Whitespace, which the decoder skips, is refused by the comparison at the end.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    // Room for the most the text can hold, cut to the real count below: 44 characters reserve 33
    // bytes, of which a 32-byte root fills 32.
    std::vector<std::uint8_t> bytes(BASE64_DECODE_LENGTH(text.size()));
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::size_t size = bytes.size();
    if (!base64_decode_update(&context, &size, bytes.data(), text.size(), text.data()) ||
        !base64_decode_final(&context)) {
        return std::nullopt;
    }
    bytes.resize(size);
    // Only the one way of writing it: what decodes must encode back to the same text.
    if (Base64(bytes.data(), bytes.size()) != text) return std::nullopt;
    return bytes;
}

std::string Hex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

// The first four bytes of SHA-256(name, a line break, the key's type and its public key).
std::array<std::uint8_t, 4> KeyHash(const std::string& name,
                                    const std::array<std::uint8_t, 32>& publicKey) {
    sha256_ctx context;
    sha256_init(&context);
    // The type byte is hashed along with the name, so the same 32 bytes under another name or type
    // get another hash.
    std::string head = name + "\n";
    head.push_back(static_cast<char>(kEd25519));
    sha256_update(&context, head.size(), reinterpret_cast<const std::uint8_t*>(head.data()));
    sha256_update(&context, publicKey.size(), publicKey.data());
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return {digest[0], digest[1], digest[2], digest[3]};
}

// The exact bytes that are signed, the last line break included. A line break inside the origin
// would make a fourth line, which Unverified refuses.
std::string Body(const Checkpoint& checkpoint) {
    return checkpoint.origin + "\n" + std::to_string(checkpoint.size) + "\n" +
           Base64(checkpoint.root.data(), checkpoint.root.size()) + "\n";
}

std::optional<std::array<std::uint8_t, 32>> SecretOf(std::string_view hex) {
    const std::optional<merkle::Hash> secret = merkle::HashOfHex(hex);
    if (!secret) return std::nullopt;
    return *secret;
}

}  // namespace

// Only an empty key file gets a new secret. The public key is not stored but derived from the
// secret on each call.
core::Expected<Key> StationKey(const std::string& storePath, const std::string& name) {
    Key key;
    key.name = name;
    const std::string path = storePath + ".key";
    auto held = files::LockedFile::ToWrite(path);
    if (!held) return core::Unexpected{held.error()};
    std::string text = held->Read(256);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (const auto secret = SecretOf(text)) {
        key.secret = *secret;
    } else if (!text.empty()) {
        // A text that is no key is left as it is: a new secret would change the public key, and
        // verifier keys already handed out would no longer match this station's notes.
        return core::Unexpected{path + " は署名の鍵の形になっていません"};
    } else {
        std::random_device randomness;
        for (std::uint8_t& byte : key.secret) byte = static_cast<std::uint8_t>(randomness());
        // The key is returned only once its secret is written; otherwise notes could be signed
        // with a key that the next call would not find.
        if (auto written = held->Replace(Hex(key.secret.data(), key.secret.size()) + "\n");
            !written) {
            return core::Unexpected{written.error()};
        }
    }
    ed25519_sha512_public_key(key.publicKey.data(), key.secret.data());
    return key;
}

// Verified splits this at the first two '+', so the name must hold none; one in the Base64 part
// does no harm, as it comes after both.
std::string VerifierKey(const Key& key) {
    const std::array<std::uint8_t, 4> hash = KeyHash(key.name, key.publicKey);
    std::vector<std::uint8_t> typed{kEd25519};
    typed.insert(typed.end(), key.publicKey.begin(), key.publicKey.end());
    return key.name + "+" + Hex(hash.data(), hash.size()) + "+" +
           Base64(typed.data(), typed.size());
}

std::string SignedNote(const Checkpoint& checkpoint, const Key& key) {
    const std::string body = Body(checkpoint);
    std::array<std::uint8_t, ED25519_SIGNATURE_SIZE> signature{};
    ed25519_sha512_sign(key.publicKey.data(), key.secret.data(), body.size(),
                        reinterpret_cast<const std::uint8_t*>(body.data()), signature.data());
    const std::array<std::uint8_t, 4> hash = KeyHash(key.name, key.publicKey);
    // The key's hash goes before the signature, 4 + 64 = 68 bytes, so that a reader can pass over
    // lines of other keys without trying their signatures.
    std::vector<std::uint8_t> line(hash.begin(), hash.end());
    line.insert(line.end(), signature.begin(), signature.end());
    return body + "\n" + kDash + key.name + " " + Base64(line.data(), line.size()) + "\n";
}

// Checks the form alone; whether anyone signed the note is for Verified to find out.
std::optional<Checkpoint> Unverified(std::string_view note) {
    // The text signed, to its blank line; three lines of it.
    const std::size_t end = note.find("\n\n");
    if (end == std::string_view::npos) return std::nullopt;
    // Keeps the first of the two line breaks, which belongs to the signed text. Each line then
    // ends in one, so the search in the loop below always finds it.
    const std::string_view body = note.substr(0, end + 1);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t next = body.find('\n', at);
        lines.push_back(body.substr(at, next - at));
        at = next + 1;
    }
    if (lines.size() != 3) return std::nullopt;
    Checkpoint checkpoint;
    checkpoint.origin = std::string(lines[0]);
    const auto [parsed, error] =
        std::from_chars(lines[1].data(), lines[1].data() + lines[1].size(), checkpoint.size);
    const auto root = FromBase64(lines[2]);
    // from_chars stops at the first character that is no digit without an error, so "12x" is
    // caught by comparing where it stopped. "0" passes and "012" does not, which leaves one way to
    // write a size.
    if (checkpoint.origin.empty() || error != std::errc() ||
        parsed != lines[1].data() + lines[1].size() ||
        (lines[1].size() > 1 && lines[1][0] == '0') || !root ||
        root->size() != checkpoint.root.size()) {
        return std::nullopt;
    }
    std::copy(root->begin(), root->end(), checkpoint.root.begin());
    return checkpoint;
}

std::string SignedTree(const Key& key, std::span<const merkle::Hash> leaves) {
    return SignedNote({key.name, leaves.size(), merkle::RootOf(leaves)}, key);
}

std::optional<Checkpoint> Verified(std::string_view note, std::string_view verifierKey) {
    // The verifier key: name, key hash, then the typed public key.
    const std::size_t first = verifierKey.find('+');
    // Without a first '+' this is npos too, so the one test below covers both.
    const std::size_t second =
        first == std::string_view::npos ? first : verifierKey.find('+', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string name(verifierKey.substr(0, first));
    const auto typed = FromBase64(verifierKey.substr(second + 1));
    // 33 is the type byte and the 32 bytes of the public key.
    if (name.empty() || !typed || typed->size() != 33 || typed->front() != kEd25519)
        return std::nullopt;
    std::array<std::uint8_t, 32> publicKey{};
    std::copy(typed->begin() + 1, typed->end(), publicKey.begin());
    // Computed anew from the name and key, so a verifier key with a mistyped part is refused
    // before the note is looked at.
    const std::array<std::uint8_t, 4> hash = KeyHash(name, publicKey);
    if (verifierKey.substr(first + 1, second - first - 1) != Hex(hash.data(), hash.size()))
        return std::nullopt;
    const std::optional<Checkpoint> checkpoint = Unverified(note);
    if (!checkpoint) return std::nullopt;
    // Found for certain, since Unverified has just succeeded on the same note. The signature is
    // checked over these bytes of the note, not over a body built again from the parsed values.
    const std::size_t end = note.find("\n\n");
    const std::string_view body = note.substr(0, end + 1);
    // A signature line of this key, whose signature holds over the text.
    const std::string prefix = kDash + name + " ";
    // One good signature of this key is enough: lines of other keys, unreadable ones and ones that
    // do not verify are passed over.
    for (std::size_t at = end + 2; at < note.size();) {
        // A last line without a line break runs to the end of the note; `at` then lies past the
        // end and the loop stops.
        const std::size_t next = std::min(note.find('\n', at), note.size());
        const std::string_view line = note.substr(at, next - at);
        at = next + 1;
        if (!line.starts_with(prefix)) continue;
        const auto signed_ = FromBase64(line.substr(prefix.size()));
        if (!signed_ || signed_->size() != 4 + ED25519_SIGNATURE_SIZE ||
            !std::equal(hash.begin(), hash.end(), signed_->begin())) {
            continue;
        }
        if (ed25519_sha512_verify(publicKey.data(), body.size(),
                                  reinterpret_cast<const std::uint8_t*>(body.data()),
                                  signed_->data() + 4) == 1) {
            return checkpoint;
        }
    }
    return std::nullopt;
}

namespace {

const std::string kProofHead = "tolbek proof\n";
const std::string kConsistencyHead = "tolbek consistency proof\n";

// The value of a line "key value" at `at`, moving past it; nothing where the line is another's.
std::optional<std::string_view> Field(std::string_view text, std::size_t& at,
                                      std::string_view key) {
    // `at` moves only on success. Path relies on this: the line that ends its loop is still there
    // to be tested as the blank one.
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(at, end - at);
    // The space must follow the key directly, so for "path" the line "paths 1" is refused, as is
    // "path" alone.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ')
        return std::nullopt;
    at = end + 1;
    return line.substr(key.size() + 1);
}

// The "path" lines at `at`, moving past them and the blank line that ends them.
std::optional<std::vector<merkle::Hash>> Path(std::string_view text, std::size_t& at) {
    std::vector<merkle::Hash> path;
    while (const auto hex = Field(text, at, "path")) {
        const auto hash = merkle::HashOfHex(*hex);
        if (!hash) return std::nullopt;
        path.push_back(*hash);
    }
    // The path may be empty, but the blank line must be there, so a misspelt or cut line fails
    // here and is not taken for the start of the note.
    if (at >= text.size() || text[at] != '\n') return std::nullopt;
    ++at;
    return path;
}

std::string PathText(const std::vector<merkle::Hash>& path) {
    std::string text;
    for (const merkle::Hash& hash : path) text += "path " + merkle::Hex(hash) + "\n";
    return text + "\n";
}

// The length of the note at the start of `text`: its body, the blank line, its signature lines.
std::size_t NoteLength(std::string_view text) {
    std::size_t at = text.find("\n\n");
    // With no blank line the whole text counts as the first note, which leaves the second empty,
    // and Verified refuses that.
    if (at == std::string_view::npos) return text.size();
    at += 2;
    // The next note starts with its origin, so the first line without the dash ends this one. An
    // origin must therefore not begin with the dash and space itself.
    while (at < text.size() && text.substr(at).starts_with(kDash)) {
        const std::size_t next = text.find('\n', at);
        if (next == std::string_view::npos) return text.size();
        at = next + 1;
    }
    return at;
}

}  // namespace

std::string ProofText(const Proof& proof) {
    // The entry is in Base64 so that line breaks inside it cannot end its line early.
    std::string text =
        kProofHead + "index " + std::to_string(proof.index) + "\nentry " +
        Base64(reinterpret_cast<const std::uint8_t*>(proof.entry.data()), proof.entry.size()) +
        "\n";
    return text + PathText(proof.path) + proof.note;
}

std::optional<std::string> ProvenEntry(std::string_view text, std::string_view verifierKey) {
    if (!text.starts_with(kProofHead)) return std::nullopt;
    std::size_t at = kProofHead.size();
    const auto index = Field(text, at, "index");
    const auto entry = Field(text, at, "entry");
    if (!index || !entry) return std::nullopt;
    std::uint64_t leaf = 0;
    const auto [parsed, error] =
        std::from_chars(index->data(), index->data() + index->size(), leaf);
    const auto bytes = FromBase64(*entry);
    if (error != std::errc() || parsed != index->data() + index->size() || !bytes)
        return std::nullopt;
    const auto path = Path(text, at);
    if (!path) return std::nullopt;
    // All that is left of the text is the note. The size and root used below come from it, once
    // its signature holds.
    const auto checkpoint = Verified(text.substr(at), verifierKey);
    if (!checkpoint) return std::nullopt;
    const std::string proven(bytes->begin(), bytes->end());
    // The index, entry and path are unsigned and prove nothing alone; they count only if the
    // entry's leaf hash leads through the path to the signed root.
    if (!merkle::VerifyInclusion(leaf, checkpoint->size, merkle::LeafHash(proven), *path,
                                 checkpoint->root)) {
        return std::nullopt;
    }
    return proven;
}

std::string ConsistencyText(const Consistency& consistency) {
    // The older note must come first and end in a line break, since ProvenExtension finds the
    // newer one by where the older one's signature lines stop.
    return kConsistencyHead + PathText(consistency.path) + consistency.olderNote +
           consistency.newerNote;
}

bool IsConsistencyText(std::string_view text) {
    return text.starts_with(kConsistencyHead);
}

std::optional<Extension> ProvenExtension(std::string_view text, std::string_view verifierKey) {
    if (!IsConsistencyText(text)) return std::nullopt;
    std::size_t at = kConsistencyHead.size();
    const auto path = Path(text, at);
    if (!path) return std::nullopt;
    const std::size_t olderLength = NoteLength(text.substr(at));
    const auto older = Verified(text.substr(at, olderLength), verifierKey);
    const auto newer = Verified(text.substr(at + olderLength), verifierKey);
    // Both notes must verify under the same key and name the same origin, and the path must then
    // show that the newer tree extends the older.
    if (!older || !newer || older->origin != newer->origin ||
        !merkle::VerifyConsistency(older->size, newer->size, older->root, newer->root, *path)) {
        return std::nullopt;
    }
    return Extension{*older, *newer};
}

}  // namespace records::plain::checkpoint
