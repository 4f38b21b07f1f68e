# A library that runs without windows (the gateway on a machine without a
# desktop, the rules that tests call directly) must not link QtWidgets, not
# even through another library: the walk below follows every library it links
# and stops the configuration at the first one that brings QtWidgets in.

# The libraries a target links directly: for a library built here what it
# builds with and what it passes on; for an imported one what it passes on.
# Inside a generator expression every target named counts, whatever its
# condition: the check may refuse too much, never too little.
function(_ristavo_collegate bersaglio uscita)
  get_target_property(importato ${bersaglio} IMPORTED)
  get_target_property(tipo ${bersaglio} TYPE)
  set(proprieta INTERFACE_LINK_LIBRARIES)
  if(NOT importato AND NOT tipo STREQUAL "INTERFACE_LIBRARY")
    list(APPEND proprieta LINK_LIBRARIES)
  endif()
  set(voci "")
  foreach(p IN LISTS proprieta)
    get_target_property(valore ${bersaglio} ${p})
    if(valore)
      list(APPEND voci ${valore})
    endif()
  endforeach()
  set(collegate "")
  foreach(voce IN LISTS voci)
    if(voce MATCHES "^::@")
      # The marks CMake puts around links made from another folder.
      continue()
    elseif(voce MATCHES "\\$<")
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" nomi "${voce}")
      foreach(nome IN LISTS nomi)
        if(TARGET ${nome})
          list(APPEND collegate ${nome})
        endif()
      endforeach()
    else()
      list(APPEND collegate ${voce})
    endif()
  endforeach()
  set(${uscita} ${collegate} PARENT_SCOPE)
endfunction()

# Fails the configuration when any of the named libraries reaches QtWidgets,
# naming the chain of links that brings it in.
function(ristavo_verifica_senza_widgets)
  foreach(radice IN LISTS ARGN)
    if(NOT TARGET ${radice})
      message(FATAL_ERROR "Library without widgets \"${radice}\" does not exist: "
                          "correct the list given to ristavo_verifica_senza_widgets.")
    endif()
    set(coda ${radice})
    set(visti ${radice})
    string(MAKE_C_IDENTIFIER "${radice}" chiave)
    set(catena_${chiave} "${radice}")
    while(coda)
      list(POP_FRONT coda corrente)
      string(MAKE_C_IDENTIFIER "${corrente}" chiave)
      set(catena "${catena_${chiave}}")
      _ristavo_collegate(${corrente} collegate)
      foreach(nome IN LISTS collegate)
        set(reale ${nome})
        if(TARGET ${nome})
          get_target_property(alias ${nome} ALIASED_TARGET)
          if(alias)
            set(reale ${alias})
          endif()
        endif()
        if(reale IN_LIST visti)
          continue()
        endif()
        list(APPEND visti ${reale})
        # Qt6::Widgets itself, or a Qt module of widgets not visible here
        # (found in a subfolder) whose links cannot be followed.
        if(reale MATCHES "^Qt[0-9]*::Widgets$"
           OR (NOT TARGET ${reale} AND reale MATCHES "^Qt[0-9]*::[A-Za-z]*Widgets$"))
          message(FATAL_ERROR
            "\"${radice}\" must build without widgets, but it links QtWidgets:\n"
            "  ${catena} -> ${nome}\n"
            "Link the library without widgets (for instance common_core instead of common) "
            "or move the code that needs widgets into a library of the windows.")
        endif()
        if(TARGET ${reale})
          string(MAKE_C_IDENTIFIER "${reale}" chiave)
          set(catena_${chiave} "${catena} -> ${nome}")
          list(APPEND coda ${reale})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
