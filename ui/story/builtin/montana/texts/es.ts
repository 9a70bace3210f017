import type { MontanaTextosGenero } from '../pack';
import { MONTANA_IDENTIDAD } from '../identity';

export const es: MontanaTextosGenero = {
  nombre: MONTANA_IDENTIDAD.nombres.es,
  vocabulario: {
    vuro: 'Excursión',
    vuro_min: 'excursión',
    sesion: 'Marcha',
    terminar: 'Terminar la excursión',
    arrancar: '¿salimos al sendero?',
    completar: '¡Cumbre!',
    cronica: 'Bitácora',
    viaje: 'Sendero',
    logros: 'Insignias',
    elige: ['¿Qué sendero tomamos hoy?', 'Elige la excursión de hoy', 'El sendero te espera'],
    disponible: [
      'Sendero libre',
      'Un respiro en el camino',
      'Sin prisa, montaña arriba',
      'A tu propio paso',
      'Un tramo tranquilo',
      'Tiempo para vagar',
    ],
    toast_ancla: '⛰️ Nuevo lugar en el mapa',
    toast_avance: '🥾 Avanzaste por el sendero',
    notif_diario_cuerpo: '¿Cuál es la aventura de hoy?',
    notif_diario_titulo: 'El sendero de hoy',
    vm_que_camino: '¿Qué sendero tomamos?',
    vm_invita_ajustes: '¿Tienes curiosidad por otros senderos? → Ajustes',
    vm_tus_logros: 'Tus insignias',
    logros_titulo: 'Insignias',
    viaje_tab_titulo: 'Tu sendero · {nombre}',
    logro_primera_mision: 'Primera excursión',
  },
  objetos: {
    canteen: 'Cantimplora',
    compass: 'Brújula',
    boots: 'Botas de montaña',
    whistle: 'Silbato de rescate',
    map: 'Mapa del sendero',
    rope: 'Cuerda de escalada',
    flashlight: 'Linterna',
    firstaid: 'Botiquín',
    hat: 'Sombrero para el sol',
    walkingstick: 'Bastón de montaña',
    binoculars: 'Prismáticos',
    badge: 'Insignia del sendero',
    firewood: 'Haz de leña',
    sleepingbag: 'Saco de dormir',
    gloves: 'Guantes de abrigo',
    snack: 'Barrita de frutos secos',
  },
  logros: {
    map_streak: 'Racha de 3 días',
    gloves_streak: 'Racha de 7 días',
    longstreak: 'Racha de 14 días',
    flashlight_tasks: '10 tareas hechas',
    tasks_50: '50 tareas hechas',
    stick_sessions: '10 marchas',
    sessions_50: '50 marchas',
    badge_missions: '10 excursiones',
    missions_25: '25 excursiones',
    first_mission: 'Primera excursión',
    events_10: '10 eventos anotados',
    focus_15min: 'Marcha de 15 minutos',
    focus_50min: 'Marcha de 50 minutos',
    click_eagle: 'Viste el águila',
    click_deer: 'Viste el ciervo',
    first_mood: 'Primer ánimo anotado',
    mood_10: 'Ánimo anotado 10 veces',
    mood_25: 'Ánimo anotado 25 veces',
  },
  variables: {
    apariencia_personaje: {
      nombre: 'Apariencia',
      desc: 'Cómo se ve tu personaje en el sendero. Es solo visual: cámbiala cuando quieras.',
      opciones: { sendero: 'Sendero', bosque: 'Bosque', cielo: 'Cielo' },
    },
  },
  anclas: [
    {
      nombre: 'El inicio del sendero',
      relato: 'Un poste de madera marca el comienzo del sendero. Átate las botas: la montaña te espera.',
    },
    {
      nombre: 'El primer sorbo',
      relato: 'Llenas la cantimplora en un manantial frío entre los pinos. El primer sorbo sabe a empezar de nuevo.',
    },
    {
      nombre: 'Camino pedregoso',
      relato: 'La tierra deja paso a las piedras sueltas. Despacio y con calma: cada paso encuentra dónde apoyarse.',
    },
    {
      nombre: 'Cruce en el bosque',
      relato: 'Dos caminos se separan bajo los árboles altos. Con la brújula en la mano, sabes cuál sube.',
    },
    {
      nombre: 'Pinos altos',
      relato: 'Los pinos suben tanto que sus copas se pierden en la luz. Huele a resina y a sombra.',
    },
    {
      nombre: 'El paso embarrado',
      relato:
        'Un tramo de barro espeso corta el paso. Con buenas botas deja de ser un problema y se vuelve una aventura.',
    },
    {
      nombre: 'El puentecito',
      relato: 'Un pequeño puente de madera cruje con discreción mientras cruzas el arroyo. Debajo, el agua canta.',
    },
    {
      nombre: 'La cabaña del guardabosques',
      relato:
        'Junto a la puerta de la cabaña cuelga un silbato, por si acaso. Primero la seguridad; después, a seguir.',
    },
    {
      nombre: 'La arboleda tranquila',
      relato: 'Los rayos de sol caen entre dos grandes copas. Aquí hasta los pensamientos hablan bajito.',
    },
    {
      nombre: 'El arroyo bravo',
      relato: 'El arroyo cruza el sendero rápido y brillante. Hay más de una forma de llegar al otro lado.',
      bifurca: [
        {
          nombre: 'Cruzar por el agua',
          descripcion: 'Remángate los pantalones y cruza chapoteando',
          desbloquea: { apertura: ['Los calcetines siguen húmedos del arroyo'] },
          anclas: [
            {
              nombre: 'Pies fríos, corazón caliente',
              relato:
                'El agua helada te corta el aliento y luego te hace reír. Llegas a la otra orilla bien despierto.',
            },
          ],
        },
        {
          nombre: 'Saltar las piedras',
          descripcion: 'O cruza en equilibrio sobre las rocas grandes',
          desbloquea: { cierre: ['Tu equilibrio es mejor que ayer'] },
          anclas: [
            {
              nombre: 'El saltapiedras',
              relato: 'De roca en roca, con los brazos abiertos, cruzas sin salpicar. Ni un calcetín mojado.',
            },
          ],
        },
      ],
    },
    {
      nombre: 'La subida empinada',
      relato: 'El sendero se vuelve empinado y rocoso. Con una buena cuerda, lo difícil se vuelve lo mejor.',
    },
    {
      nombre: 'El primer campamento',
      relato:
        'Un rincón llano, un círculo de piedras y una vista. En tu primer campamento en la montaña te sientes como en casa.',
    },
    {
      nombre: 'El mirador',
      relato:
        'Desde el mirador todo el sendero se despliega a tus pies. De pronto, el mapa de la mochila tiene sentido.',
    },
    {
      nombre: 'El prado de flores',
      relato:
        'La ladera se llena de color: azul, amarillo y morado por todas partes. Las abejas zumban su propia canción.',
    },
    {
      nombre: 'El túnel oscuro',
      relato: 'Un viejo túnel atraviesa la roca. Tu linterna convierte la oscuridad en un camino más.',
    },
    {
      nombre: 'El campo de rocas',
      relato:
        'Rocas enormes yacen desparramadas, como si unos gigantes hubieran jugado a las canicas. Te abres paso entre ellas.',
    },
    {
      nombre: 'El tobillo torcido',
      relato:
        'Un paso en falso, un pinchazo de dolor. Te vendas el tobillo, descansas un poco y sigues, algo más sabio.',
    },
    {
      nombre: 'El cruce de la cascada',
      relato: 'Una cascada ruge entre los riscos y lanza arcoíris al aire. Las piedras resbalan: ve despacio.',
    },
    {
      nombre: 'La cresta del águila',
      relato:
        'En la cresta, las águilas planean a la altura de tus ojos. Cálate el sombrero para protegerte del sol y síguelas con los prismáticos.',
    },
    {
      nombre: 'El campamento de cumbre',
      relato:
        'Tu insignia brilla, el saco de dormir está extendido y la bandera ondea sobre la tienda. El mundo está a tus pies: lo lograste.',
    },
  ],
  gen: {
    nombre: {
      patrones: ['El {lugarM} {adjM}', 'La {lugarF} {adjF}', 'El {lugarM} de {cosa}', 'La {lugarF} de {cosa}'],
      listas: {
        lugarM: ['mirador', 'sendero', 'claro', 'collado', 'barranco', 'bosque', 'prado'],
        lugarF: ['cumbre', 'ladera', 'pradera', 'cresta', 'quebrada', 'cañada'],
        adjM: [
          'soleado',
          'ventoso',
          'tranquilo',
          'brumoso',
          'dorado',
          'escondido',
          'musgoso',
          'rocoso',
          'sereno',
          'solitario',
        ],
        adjF: [
          'soleada',
          'ventosa',
          'tranquila',
          'brumosa',
          'dorada',
          'escondida',
          'musgosa',
          'rocosa',
          'serena',
          'solitaria',
        ],
        cosa: [
          'los pinos',
          'las flores silvestres',
          'las águilas',
          'los ecos',
          'los mojones',
          'la bruma',
          'las marmotas',
          'los arroyos',
        ],
      },
    },
    relato: {
      patrones: ['{apertura}. {cierre}.', '{momento}.'],
      listas: {
        apertura: [
          'El sendero da una curva cerrada y sigue subiendo',
          'Una brisa fresca baja desde las cumbres',
          'Las agujas de pino crujen bajo tus botas',
          'El camino se estrecha entre dos rocas con musgo',
          'El canto de los pájaros te acompaña entre los árboles',
          'El sol se abre paso entre las nubes de la mañana',
          'Un poste de madera señala el camino hacia arriba',
          'El aire huele a resina y a tierra húmeda',
          'Allá abajo, el valle se abre como un mapa',
          'Un arroyo murmura junto al camino',
          'Tus pasos encuentran un ritmo tranquilo',
          'Los árboles se abren y el cielo se hace inmenso',
          'Una marmota silba desde algún lugar entre las rocas',
          'La tierra del camino se vuelve piedra lisa',
        ],
        cierre: [
          'Un paso más cerca de la cumbre',
          'Te detienes, respiras hondo y sigues',
          'La montaña parece un poco más amable ahora',
          'La mochila pesa menos que antes',
          'Más adelante te espera el próximo campamento',
          'Tomas un sorbo de agua y sonríes',
          'Cada paso es una pequeña victoria',
          'La vista vale cada metro de subida',
          'Dejas el lugar tal como lo encontraste',
          'El sendero sigue subiendo, y tú también',
        ],
        momento: [
          'Hay excursiones que valen por la cumbre; esta vale por el camino',
          'Te sientas en una roca tibia y miras pasar las nubes',
          'Un halcón traza círculos sin prisa muy por encima de la cresta',
          'El único sonido es el viento entre los pinos',
          'Te ajustas los cordones y miras el camino que sigue',
          'Un banquito de madera te invita a descansar un momento',
          'Crecen arándanos silvestres al borde del sendero',
          'La luz del sol se cuela entre las ramas como en un baile lento',
          'Ves la cumbre a lo lejos, más cerca que ayer',
          'El sendero está en silencio, y tu mente también',
        ],
      },
    },
  },
};
