// OpenSSL's AES-256-CBC on the codec benchmarks' buffers: the peer of the
// mode-0 cipher rows.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "BenchBuffers.h"

namespace quillo {
namespace {

// Both directions run over the same random buffer into a separate output buffer, with a fixed key
// and IV.
void OpenSslCbc(benchmark::State& state, bool encrypt) {
  std::string data = RandomBytes();
  std::string out(kBufferSize, '\0');
  const unsigned char key[32] = {1, 2, 3};
  const unsigned char iv[16] = {4, 5, 6};
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    // Initialising on every pass restarts the chain at the IV, like the fresh cipher per buffer of
    // the mode-0 rows.
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
    // With padding off and 1 MiB a whole number of 16-byte blocks, Update handles every byte and
    // no final call is made.
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                     reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<int>(data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(context);
  Finish(state);
}

void BM_OpenSslCbcEncrypt(benchmark::State& state) {
  OpenSslCbc(state, true);
}
void BM_OpenSslCbcDecrypt(benchmark::State& state) {
  OpenSslCbc(state, false);
}

BENCHMARK(BM_OpenSslCbcEncrypt);
BENCHMARK(BM_OpenSslCbcDecrypt);

}  // namespace
}  // namespace quillo
