// The command line: what a user asks of a run, parsed into one plain struct.
#pragma once

#include <cstdint>
#include <cstdio>

enum class TipoEscala { media, graos, cores };
enum class Formato { pgm, png };

inline constexpr std::int32_t AMPLIACAO_MAX = 32;

struct Opcoes {
    const char *arquivo;    // the configuration; null is standard input ("-" on the command line)
    const char *diretorio;  // of the frames; null is the working directory
    const char *animacao;   // the GIF of the instants shown; null for none
    std::int32_t a_cada;    // show instant 0, its multiples and the last one; 0: the last only
    std::int32_t limite;    // stop at this instant if the run has not ended; -1: no limit
    std::int32_t ampliacao; // every cell drawn as ampliacao x ampliacao pixels
    std::int32_t atraso;    // of each GIF frame, in hundredths of a second
    bool resumo;            // no per-instant tables
    bool sem_quadros;       // no frames
    bool json;              // the summary as one JSON line, no banner
    bool lote;              // many configurations, each after the last one's -1
    TipoEscala escala;
    Formato formato;
};

Opcoes opcoes_padrao();

enum class Pedido { rodar, ajuda, versao, erro };

// Parses argv with getopt_long; on a usage error tells erros why and returns Pedido::erro.
Pedido leia_opcoes(int argc, char **argv, Opcoes &op, std::FILE *erros);

void mostre_ajuda(std::FILE *saida);
void mostre_versao(std::FILE *saida);
