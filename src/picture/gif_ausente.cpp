// A build without giflib: -g is refused on the command line, so none of this runs.
#include "picture/gif.h"

#include <cerrno>

bool abra_animacao(Animacao &a, const char *nome, std::int32_t /*m*/, std::int32_t /*n*/,
                   std::int32_t /*zoom*/, bool /*cores*/, std::int32_t /*atraso*/,
                   int /*dir_dos_quadros*/)
{
    a.aberta = false;
    a.ativa = false;
    a.nome = nome;
    a.erro = ENOTSUP;
    a.motivo = nullptr;
    return false;
}

void acrescente_quadro(Animacao &a, std::int64_t /*seq*/, const Pixels & /*p*/)
{
    a.proximo++;
}

bool feche_animacao(Animacao &a)
{
    a.ativa = false;
    return false;
}

const char *motivo_da_animacao(const Animacao & /*a*/)
{
    return "esta versao foi compilada sem GIF";
}
