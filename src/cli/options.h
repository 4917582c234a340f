// The command line, parsed into the options of a run.
#pragma once

#include "run/options.h"

#include <cstdio>

enum class Pedido { rodar, ajuda, versao, erro };

// Parses argv with getopt_long; on a usage error tells erros why and returns Pedido::erro.
Pedido leia_opcoes(int argc, char **argv, Opcoes &op, std::FILE *erros);

void mostre_ajuda(std::FILE *saida);
void mostre_versao(std::FILE *saida);
