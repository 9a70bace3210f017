import type { MontanaTextosGenero } from '../pack';
import { MONTANA_IDENTIDAD } from '../identity';

export const pt: MontanaTextosGenero = {
  nombre: MONTANA_IDENTIDAD.nombres.pt,
  vocabulario: {
    vuro: 'Caminhada',
    vuro_min: 'caminhada',
    sesion: 'Marcha',
    terminar: 'Encerrar a caminhada',
    arrancar: 'vamos pegar a trilha?',
    completar: 'Cume alcançado!',
    cronica: 'Diário de trilha',
    viaje: 'Trilha',
    logros: 'Insígnias',
    elige: ['Qual trilha hoje?', 'Escolha a caminhada de hoje', 'A trilha está esperando'],
    disponible: [
      'Trilha livre',
      'Uma pausa na trilha',
      'Sem pressa, montanha acima',
      'No seu passo',
      'Um trecho tranquilo',
      'Hora de passear',
    ],
    toast_ancla: '⛰️ Novo ponto no mapa',
    toast_avance: '🥾 Você avançou na trilha',
    notif_diario_cuerpo: 'Qual é a aventura de hoje?',
    notif_diario_titulo: 'A trilha de hoje',
    vm_que_camino: 'Que trilha a gente pega?',
    vm_invita_ajustes: 'Curiosidade sobre outras trilhas? → Ajustes',
    vm_tus_logros: 'Suas insígnias',
    logros_titulo: 'Insígnias',
    viaje_tab_titulo: 'Sua trilha · {nombre}',
    logro_primera_mision: 'Primeira caminhada',
  },
  objetos: {
    canteen: 'Cantil',
    compass: 'Bússola',
    boots: 'Botas de trilha',
    whistle: 'Apito de resgate',
    map: 'Mapa da trilha',
    rope: 'Corda de escalada',
    flashlight: 'Lanterna',
    firstaid: 'Kit de primeiros socorros',
    hat: 'Chapéu de sol',
    walkingstick: 'Bastão de caminhada',
    binoculars: 'Binóculo',
    badge: 'Insígnia da trilha',
    firewood: 'Feixe de lenha',
    sleepingbag: 'Saco de dormir',
    gloves: 'Luvas quentinhas',
    snack: 'Barrinha de castanhas',
  },
  logros: {
    map_streak: 'Sequência de 3 dias',
    gloves_streak: 'Sequência de 7 dias',
    longstreak: 'Sequência de 14 dias',
    flashlight_tasks: '10 tarefas feitas',
    tasks_50: '50 tarefas feitas',
    stick_sessions: '10 marchas',
    sessions_50: '50 marchas',
    badge_missions: '10 caminhadas',
    missions_25: '25 caminhadas',
    first_mission: 'Primeira caminhada',
    events_10: '10 eventos registrados',
    focus_15min: 'Marcha de 15 minutos',
    focus_50min: 'Marcha de 50 minutos',
    click_eagle: 'Avistou a águia',
    click_deer: 'Avistou o cervo',
    first_mood: 'Primeiro ânimo registrado',
    mood_10: 'Ânimo registrado 10 vezes',
    mood_25: 'Ânimo registrado 25 vezes',
  },
  variables: {
    apariencia_personaje: {
      nombre: 'Aparência',
      desc: 'Como seu personagem aparece na trilha. É só visual — troque quando quiser.',
      opciones: { sendero: 'Trilha', bosque: 'Floresta', cielo: 'Céu' },
    },
  },
  anclas: [
    {
      nombre: 'O começo da trilha',
      relato: 'Uma placa de madeira marca o início da trilha. Amarre as botas: a montanha está esperando.',
    },
    {
      nombre: 'O primeiro gole',
      relato: 'Você enche o cantil numa fonte gelada entre os pinheiros. O primeiro gole tem gosto de recomeço.',
    },
    {
      nombre: 'Caminho de pedras',
      relato: 'A terra dá lugar a pedras soltas. Devagar e sempre: cada passo encontra onde pisar.',
    },
    {
      nombre: 'Encruzilhada na mata',
      relato: 'Dois caminhos se separam sob as árvores altas. Com a bússola na mão, você sabe qual deles sobe.',
    },
    {
      nombre: 'Pinheiros altos',
      relato: 'Os pinheiros sobem tanto que as copas somem na luz. Tem cheiro de resina e sombra.',
    },
    {
      nombre: 'Travessia do lamaçal',
      relato:
        'Um trecho de lama grossa bloqueia o caminho. Com boas botas, o problema vira uma aventura cheia de respingos.',
    },
    {
      nombre: 'A pontezinha',
      relato: 'Uma pequena ponte de madeira range de leve enquanto você cruza o riacho. Lá embaixo, a água canta.',
    },
    {
      nombre: 'A cabana do guarda',
      relato:
        'Ao lado da porta da cabana do guarda-florestal há um apito pendurado, por via das dúvidas. Segurança primeiro, depois seguimos.',
    },
    {
      nombre: 'O bosque silencioso',
      relato: 'Raios de sol caem entre duas grandes copas. Aqui até os pensamentos falam baixinho.',
    },
    {
      nombre: 'O riacho agitado',
      relato: 'O riacho atravessa a trilha, rápido e brilhante. Há mais de um jeito de chegar ao outro lado.',
      bifurca: [
        {
          nombre: 'Atravessar pela água',
          descripcion: 'Dobre a barra da calça e atravesse chapinhando',
          desbloquea: { apertura: ['As meias ainda estão secando depois do riacho'] },
          anclas: [
            {
              nombre: 'Pés gelados, coração quente',
              relato: 'A água gelada tira seu fôlego e depois faz você rir. Você chega à outra margem bem desperto.',
            },
          ],
        },
        {
          nombre: 'Pular as pedras',
          descripcion: 'Atravesse se equilibrando nas pedras grandes',
          desbloquea: { cierre: ['Seu equilíbrio está melhor do que ontem'] },
          anclas: [
            {
              nombre: 'O pula-pedras',
              relato: 'De pedra em pedra, braços abertos, você atravessa sem respingar. Nenhuma meia molhada.',
            },
          ],
        },
      ],
    },
    {
      nombre: 'A subida íngreme',
      relato: 'A trilha fica íngreme e rochosa. Com uma boa corda, a parte difícil vira a melhor parte.',
    },
    {
      nombre: 'O primeiro acampamento',
      relato: 'Um canto plano, um círculo de pedras e uma vista. Seu primeiro acampamento na montanha parece um lar.',
    },
    {
      nombre: 'O mirante',
      relato: 'Do mirante, a trilha inteira se desenrola lá embaixo. De repente o mapa da mochila faz todo sentido.',
    },
    {
      nombre: 'O campo de flores',
      relato: 'A encosta explode em cores: azul, amarelo e roxo por toda parte. As abelhas zumbem uma canção só delas.',
    },
    {
      nombre: 'O túnel escuro',
      relato: 'Um velho túnel corta a rocha. Sua lanterna transforma a escuridão em só mais um caminho.',
    },
    {
      nombre: 'O campo de rochas',
      relato:
        'Rochas enormes estão espalhadas, como se gigantes tivessem jogado bolinha de gude. Você abre caminho entre elas.',
    },
    {
      nombre: 'O tornozelo torcido',
      relato:
        'Um passo em falso, uma pontada de dor. Você faz um curativo, descansa um pouco e segue em frente, um pouco mais sábio.',
    },
    {
      nombre: 'A travessia da cachoeira',
      relato: 'Uma cachoeira ruge entre os penhascos e joga arco-íris no ar. As pedras escorregam: vá devagar.',
    },
    {
      nombre: 'A crista das águias',
      relato:
        'Lá na crista, as águias planam na altura dos seus olhos. Puxe a aba do chapéu contra o sol e siga o voo delas pelo binóculo.',
    },
    {
      nombre: 'O acampamento do cume',
      relato:
        'Sua insígnia brilha, o saco de dormir está estendido e a bandeira tremula sobre a barraca. O mundo está aos seus pés: você conseguiu.',
    },
  ],
  gen: {
    nombre: {
      patrones: ['O {lugarM} {adjM}', 'A {lugarF} {adjF}', 'O {lugarM} de {cosa}', 'A {lugarF} de {cosa}'],
      listas: {
        lugarM: ['mirante', 'atalho', 'vale', 'desfiladeiro', 'bosque', 'prado', 'cume'],
        lugarF: ['encosta', 'clareira', 'crista', 'colina', 'ravina', 'campina'],
        adjM: [
          'ensolarado',
          'ventoso',
          'tranquilo',
          'enevoado',
          'dourado',
          'escondido',
          'musgoso',
          'rochoso',
          'sereno',
          'solitário',
        ],
        adjF: [
          'ensolarada',
          'ventosa',
          'tranquila',
          'enevoada',
          'dourada',
          'escondida',
          'musgosa',
          'rochosa',
          'serena',
          'solitária',
        ],
        cosa: ['pinheiros', 'flores silvestres', 'águias', 'ecos', 'neblina', 'pedra', 'cachoeiras', 'orvalho'],
      },
    },
    relato: {
      patrones: ['{apertura}. {cierre}.', '{momento}.'],
      listas: {
        apertura: [
          'A trilha faz uma curva fechada e continua subindo',
          'Uma brisa fresca desce dos picos',
          'As folhas de pinheiro estalam sob suas botas',
          'O caminho se estreita entre duas pedras cobertas de musgo',
          'O canto dos pássaros acompanha você entre as árvores',
          'O sol atravessa as nuvens da manhã',
          'Uma placa de madeira aponta o caminho para cima',
          'O ar tem cheiro de resina e terra molhada',
          'Lá embaixo, o vale se abre como um mapa',
          'Um riacho murmura ao lado do caminho',
          'Seus passos encontram um ritmo tranquilo',
          'As árvores rareiam e o céu fica imenso',
          'Um pássaro assobia de algum lugar entre as pedras',
          'O chão de terra vira pedra lisa',
        ],
        cierre: [
          'Mais um passo rumo ao cume',
          'Você para, respira fundo e segue',
          'A montanha parece um pouco mais amigável agora',
          'A mochila parece mais leve do que antes',
          'Mais à frente, o próximo acampamento espera',
          'Você toma um gole de água e sorri',
          'Cada passo é uma pequena vitória',
          'A vista vale cada metro da subida',
          'Você deixa o lugar do jeito que encontrou',
          'A trilha continua subindo, e você também',
        ],
        momento: [
          'Tem caminhada que vale pelo cume; esta vale pelo caminho',
          'Você senta numa pedra morna e vê as nuvens passarem',
          'Um gavião dá voltas sem pressa bem acima da crista',
          'O único som é o vento nos pinheiros',
          'Você aperta os cadarços e olha o caminho adiante',
          'Um banquinho de madeira convida a descansar um pouco',
          'Amoras silvestres crescem na beira da trilha',
          'A luz do sol cintila entre os galhos, como numa dança lenta',
          'Você avista o cume ao longe, mais perto que ontem',
          'A trilha está em silêncio, e sua mente também',
        ],
      },
    },
  },
};
